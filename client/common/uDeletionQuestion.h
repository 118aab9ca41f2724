#pragma once

#include <QString>

// The question both programs ask before a folder or a document is deleted with what it holds:
// "You are about to delete Drawer/Folder \"code\"" for a folder (kind 1), "You are about to
// delete Document \"code\"" for a document (kind 2), translated.
QString DeletionQuestion(int kind, const QString& code);
