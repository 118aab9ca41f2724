#pragma once

#include "client/common/SplashDlg.h"

#include <QPointer>
#include <QString>

class TfrmPics;
class TfrmLocData;
class TdmXdb;
class TdmFiles;
class TAboutBox;
class TDbpack;
class TfrmArchParameters;
class TlpkgArch;
class TLangConsts;
class TLvwSubs;

namespace vardomel {

// The program-wide objects, as every window reaches them. main() owns them (see
// ProgramStartup) and fills these references in start-up order; a reference is null before
// its object exists and after it is gone. Windows never delete through them.
struct ProgramObjects
{
    QString ProgramFolder; // the archive home
    TfrmPics* frmPics = nullptr;
    TfrmLocData* frmLocData = nullptr;
    TdmXdb* dmXdb = nullptr;
    TdmFiles* dmFiles = nullptr;
    // The splash window owns itself (it is deleted once closed); null once it is gone.
    QPointer<TSplashForm> SplashForm;
    TAboutBox* AboutBox = nullptr;
    TDbpack* Dbpack = nullptr;
    TfrmArchParameters* frmArchParameters = nullptr;
    TlpkgArch* lpkgArch = nullptr;
    // Created and owned by the main window, from its creation to its destruction.
    TLangConsts* LangConsts = nullptr;
    TLvwSubs* LvwSubs = nullptr;
    // Later start-up steps add theirs here: frmBrlndVewer, frmShowClip.
};

ProgramObjects& Program();

} // namespace vardomel
