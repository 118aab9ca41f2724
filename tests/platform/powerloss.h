#pragma once

// A small model of a POSIX file system after a power loss, under the strict rule: a file's
// bytes survive only once the file is flushed, and a name (created, renamed or removed) only
// once its folder is. The calls the commit layer makes are recorded through the file layer's
// recording seam and replayed on the model; every state a power loss could leave is written
// to a fresh folder, started, and must read as the state before an operation or after it.

#include "platform/core/atomicfile.h"
#include "platform/core/commitjournal.h"
#include "platform/core/filecommit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace powerloss {

using vardomel::FileCall;
using vardomel::FileCommit;

using Files = std::map<QString, QByteArray>; // path relative to the commit's folder -> bytes

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline Files ReadTree(const QString& root)
{
    Files files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(root).relativeFilePath(path)] = ReadFile(path);
    }
    return files;
}

struct Call
{
    FileCall call;
    QString path; // relative to the root
    QString to;
    QByteArray bytes;     // the file's bytes right after the call
    Files wholeTree;      // FlushFileSystem: every file's bytes
    int operationsDone{}; // operations finished before this call
};

// Records the calls of the commit layer while it lives.
class CallRecorder
{
public:
    explicit CallRecorder(QString root) : root_(std::move(root))
    {
        vardomel::SetFileCallObserver(
            [this](FileCall call, const QByteArray& path, const QByteArray& to) {
                Call c{call, Relative(path), Relative(to), {}, {}, operationsDone_};
                if (call == FileCall::Create || call == FileCall::Write ||
                    call == FileCall::Truncate || call == FileCall::FlushData)
                    c.bytes = ReadFile(QFile::decodeName(path));
                if (call == FileCall::FlushFileSystem)
                    c.wholeTree = ReadTree(root_);
                calls_.push_back(std::move(c));
            });
    }
    ~CallRecorder() { vardomel::SetFileCallObserver({}); }
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;

    void OperationDone() { ++operationsDone_; }
    const std::vector<Call>& Calls() const { return calls_; }

private:
    QString Relative(const QByteArray& path) const
    {
        if (path.isEmpty())
            return {};
        const QString relative = QDir(root_).relativeFilePath(QFile::decodeName(path));
        return relative.isEmpty() ? QStringLiteral(".") : relative;
    }

    QString root_;
    int operationsDone_ = 0;
    std::vector<Call> calls_;
};

inline QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : path.left(slash);
}

inline QString NameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

inline QString PathIn(const QString& folder, const QString& name)
{
    return folder == QLatin1String(".") ? name : folder + QLatin1Char('/') + name;
}

// Which unflushed effects a power loss keeps: for each name whose entry changed since its
// folder's last flush (a rename within a folder counts as one change, under its new name), and
// for each file whose bytes changed since its last flush.
struct Survivors
{
    std::function<bool(const QString& path)> keepsName;
    // The bytes that survive of a file: durable ones, current ones, or something between.
    std::function<QByteArray(const QByteArray& durable, const QByteArray& current)> keepsBytes;
};

class PowerLossModel
{
public:
    // How a failed folder flush counts.
    enum class FailedFlush
    {
        // It may yet have written every entry: the case that brings back most of what it was
        // to flush.
        WroteAll,
        // It wrote nothing, and the next flush of the folder answers success without writing
        // anything either, as a file system that reports a write-back error once does.
        NextIsHollow
    };

    // Everything on the disk at the start is durable.
    explicit PowerLossModel(const Files& start, const QStringList& folders,
                            FailedFlush failedFlush = FailedFlush::WroteAll)
        : failedFlush_(failedFlush)
    {
        for (const QString& folder : folders)
            folders_[folder];
        for (const auto& [path, bytes] : start) {
            const int inode = NewInode(bytes);
            inodes_[size_t(inode)].durable = bytes;
            folders_[FolderOf(path)].current[NameOf(path)] = inode;
            folders_[FolderOf(path)].durable[NameOf(path)] = inode;
        }
    }

    void Apply(const Call& call)
    {
        switch (call.call) {
        case FileCall::Create:
            if (Binding(call.path) >= 0)
                Inode(call.path).current = call.bytes;
            else
                Bind(call.path, NewInode(call.bytes));
            break;
        case FileCall::Write:
        case FileCall::Truncate:
            InodeOrNew(call.path).current = call.bytes;
            break;
        case FileCall::FlushData:
            InodeOrNew(call.path).current = call.bytes;
            Inode(call.path).durable = call.bytes;
            break;
        case FileCall::FlushFileSystem:
            for (const auto& [path, bytes] : call.wholeTree)
                InodeOrNew(path).current = bytes;
            for (auto& inode : inodes_)
                inode.durable = inode.current;
            for (auto& [name, folder] : folders_)
                folder.durable = folder.current;
            break;
        case FileCall::Rename: {
            const int inode = Binding(call.path);
            ASSERT_GE(inode, 0) << "renamed a file the model does not know: "
                                << call.path.toStdString();
            folders_[FolderOf(call.path)].current.erase(NameOf(call.path));
            Bind(call.to, inode);
            // A rename within a folder reaches the disk whole or not at all.
            entryOf_[call.path] = call.to;
            entryOf_.erase(call.to);
            break;
        }
        case FileCall::Link: {
            // A second name of the same file: its bytes are as durable as the file's, the name
            // an entry of its own, on the disk once its folder is flushed.
            const int inode = Binding(call.path);
            ASSERT_GE(inode, 0) << "linked a file the model does not know: "
                                << call.path.toStdString();
            ASSERT_LT(Binding(call.to), 0)
                << "linked over a name in use: " << call.to.toStdString();
            Bind(call.to, inode);
            entryOf_.erase(call.to);
            break;
        }
        case FileCall::Remove:
            folders_[FolderOf(call.path)].current.erase(NameOf(call.path));
            break;
        case FileCall::FlushFolder:
            if (hollowNext_.erase(call.path) == 0)
                folders_[call.path].durable = folders_[call.path].current;
            break;
        case FileCall::FlushFolderFailed:
            if (failedFlush_ == FailedFlush::NextIsHollow)
                hollowNext_.insert(call.path);
            else
                folders_[call.path].durable = folders_[call.path].current;
            break;
        }
    }

    // Whether the bytes of the file at path are on the disk as they are now.
    bool AreBytesDurable(const QString& path) const
    {
        const int inode = Binding(path);
        return inode >= 0 && inodes_[size_t(inode)].durable == inodes_[size_t(inode)].current;
    }

    bool Exists(const QString& path) const { return Binding(path) >= 0; }
    // The names in folder now.
    QStringList Names(const QString& folder) const
    {
        QStringList names;
        const auto found = folders_.find(folder);
        if (found != folders_.end()) {
            for (const auto& [name, inode] : found->second.current)
                names << name;
        }
        return names;
    }
    // The bytes of the file at path as they are now; empty when there is none.
    QByteArray CurrentBytes(const QString& path) const
    {
        const int inode = Binding(path);
        return inode < 0 ? QByteArray() : inodes_[size_t(inode)].current;
    }

    // Whether the name and the bytes at path are on the disk as they are now.
    bool IsDurable(const QString& path) const
    {
        const auto folder = folders_.find(FolderOf(path));
        if (folder == folders_.end())
            return false;
        const auto now = folder->second.current.find(NameOf(path));
        const auto kept = folder->second.durable.find(NameOf(path));
        if (now == folder->second.current.end())
            return kept == folder->second.durable.end();
        return kept != folder->second.durable.end() && kept->second == now->second &&
               inodes_[size_t(now->second)].durable == inodes_[size_t(now->second)].current;
    }

    Files Current() const
    {
        Files files;
        for (const auto& [folderPath, folder] : folders_) {
            for (const auto& [name, inode] : folder.current)
                files[PathIn(folderPath, name)] = inodes_[size_t(inode)].current;
        }
        return files;
    }

    Files AfterPowerLoss(const Survivors& survivors) const
    {
        Files files;
        for (const auto& [folderPath, folder] : folders_) {
            std::set<QString> names;
            for (const auto& [name, inode] : folder.current)
                names.insert(name);
            for (const auto& [name, inode] : folder.durable)
                names.insert(name);
            for (const QString& name : names) {
                const QString path = PathIn(folderPath, name);
                const int now = Find(folder.current, name);
                const int kept = Find(folder.durable, name);
                const auto renamed = entryOf_.find(path);
                const QString entry = renamed == entryOf_.end() ? path : renamed->second;
                const int inode = now == kept || survivors.keepsName(entry) ? now : kept;
                if (inode < 0)
                    continue;
                const auto& data = inodes_[size_t(inode)];
                files[path] = data.durable == data.current
                                  ? data.current
                                  : survivors.keepsBytes(data.durable, data.current);
            }
        }
        return files;
    }

    QStringList Folders() const
    {
        QStringList folders;
        for (const auto& [path, folder] : folders_)
            folders << path;
        return folders;
    }

private:
    struct InodeData
    {
        QByteArray current;
        QByteArray durable;
    };
    struct Folder
    {
        std::map<QString, int> current;
        std::map<QString, int> durable;
    };

    static int Find(const std::map<QString, int>& names, const QString& name)
    {
        const auto it = names.find(name);
        return it == names.end() ? -1 : it->second;
    }
    int NewInode(const QByteArray& bytes)
    {
        inodes_.push_back({bytes, {}});
        return int(inodes_.size()) - 1;
    }
    int Binding(const QString& path) const
    {
        const auto folder = folders_.find(FolderOf(path));
        return folder == folders_.end() ? -1 : Find(folder->second.current, NameOf(path));
    }
    void Bind(const QString& path, int inode)
    {
        folders_[FolderOf(path)].current[NameOf(path)] = inode;
    }
    InodeData& Inode(const QString& path) { return inodes_[size_t(Binding(path))]; }
    // A file the layer did not create itself (a body copied by its caller) is new and
    // unflushed when the layer first names it.
    InodeData& InodeOrNew(const QString& path)
    {
        if (Binding(path) < 0)
            Bind(path, NewInode({}));
        return Inode(path);
    }

    FailedFlush failedFlush_;
    std::set<QString> hollowNext_; // folders whose next flush writes nothing
    std::vector<InodeData> inodes_;
    std::map<QString, Folder> folders_;
    std::map<QString, QString> entryOf_; // a renamed file's old name -> its new name
};

// A declaration of new files made in place: each has a name of its own, in the commit's folder.
inline bool IsDeclaration(const QString& path)
{
    return FolderOf(path) == QLatin1String(".") && FileCommit::IsDeclarationName(NameOf(path));
}

inline bool IsLeftover(const QString& path)
{
    return FileCommit::IsTemporaryName(NameOf(path)) ||
           NameOf(path) == QLatin1String("commit.rec") ||
           FileCommit::IsDeclarationName(NameOf(path));
}

// Whether the declaration `bytes` (one whole journal record) names the file at path.
inline bool Declares(const QByteArray& bytes, const QString& path)
{
    std::vector<vardomel::JournalRecord> records;
    qint64 wholeSize = 0;
    return vardomel::DecodeJournal(std::string_view(bytes.constData(), size_t(bytes.size())),
                                   &records, &wholeSize,
                                   nullptr) == vardomel::JournalState::Whole &&
           records.size() == 1 && records[0].removals.contains(path);
}

inline QString Describe(const Files& files)
{
    QString text;
    for (const auto& [path, bytes] : files)
        text +=
            QStringLiteral("  %1 = %2\n").arg(path, QString::fromLatin1(bytes.left(60).toHex()));
    return text;
}

// Records the operations run on the files below root, then checks the order of their flushes
// and replays every power loss on the model. start(folder, where) starts the archive state
// written to folder as a program would (and reports a failure itself); false when it failed.
class Replay
{
public:
    using Start = std::function<bool(const QString& folder, const std::string& where)>;
    // folders: every folder below root, "." for root itself.
    Replay(QString root, QStringList folders, Start start)
        : root_(std::move(root)), folders_(std::move(folders)), start_(std::move(start))
    {
    }

    // An operation that fails may, until it reports its failure, be cut short by a power loss
    // into the state it would have made: the start may then read that state too.
    void AlsoAllowDuring(int operation, Files state) { intended_[operation] = std::move(state); }
    // From an operation that was not reported as done on, the start may also read `state` (the
    // state before it, as a power loss may lose it; or the state a start finishing it makes).
    void AlsoAllowFrom(int operation, Files state)
    {
        alsoFrom_.emplace_back(operation, std::move(state));
    }
    // Replays under the rule that a failed folder flush wrote nothing and the next flush of
    // that folder is hollow (PowerLossModel::FailedFlush::NextIsHollow).
    void FailedFlushesLeaveTheNextHollow()
    {
        failedFlush_ = PowerLossModel::FailedFlush::NextIsHollow;
    }

    // Runs each operation in turn, recording the calls; the states before, between and after.
    void Record(const std::vector<std::function<void()>>& operations)
    {
        states = {ReadTree(root_)};
        CallRecorder recorder(root_);
        for (const auto& operation : operations) {
            operation();
            recorder.OperationDone();
            states.push_back(ReadTree(root_));
        }
        calls = recorder.Calls();
    }

    // Each state a power loss before call `at` can leave, under the survivors, started and
    // compared with the states the operations allow there.
    void CheckState(const PowerLossModel& model, size_t at, const Survivors& survivors,
                    const QString& variant)
    {
        const Files left = model.AfterPowerLoss(survivors);
        QTemporaryDir crash;
        ASSERT_TRUE(crash.isValid());
        for (const QString& folder : model.Folders())
            QDir(crash.path()).mkpath(folder);
        for (const auto& [path, bytes] : left) {
            QFile file(crash.filePath(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const QString where = QStringLiteral("power loss before call %1 of %2 (%3)")
                                  .arg(at)
                                  .arg(calls.size())
                                  .arg(variant);
        if (!start_(crash.path(), where.toStdString()))
            return;

        const Files started = ReadTree(crash.path());
        const int done = at < calls.size() ? calls[at].operationsDone : int(states.size()) - 1;
        for (const auto& [path, bytes] : started)
            EXPECT_FALSE(IsLeftover(path)) << where.toStdString() << ": " << path.toStdString();
        // Compared: every file the states around the power loss hold or held.
        const auto reads = [&](const Files& state) {
            std::set<QString> names;
            for (const auto& entry : states[size_t(done)])
                names.insert(entry.first);
            for (const auto& entry : states[std::min(size_t(done) + 1, states.size() - 1)])
                names.insert(entry.first);
            for (const QString& name : names) {
                const auto a = started.find(name);
                const auto b = state.find(name);
                if ((a == started.end()) != (b == state.end()) ||
                    (a != started.end() && a->second != b->second))
                    return false;
            }
            return true;
        };
        const bool before = reads(states[size_t(done)]);
        const bool after = size_t(done) + 1 < states.size() && reads(states[size_t(done) + 1]);
        const auto intended = intended_.find(done);
        const bool cutShort =
            at < calls.size() && intended != intended_.end() && reads(intended->second);
        bool allowedSince = false;
        for (const auto& [operation, state] : alsoFrom_)
            allowedSince = allowedSince || (operation <= done && reads(state));
        EXPECT_TRUE(before || after || cutShort || allowedSince)
            << where.toStdString() << ": neither the state before operation " << done + 1
            << " nor after it; the start reads\n"
            << Describe(started).toStdString() << "before:\n"
            << Describe(states[size_t(done)]).toStdString();
    }

    // Every power loss point, each with the worst case (nothing unflushed survives), the best
    // (everything does), each folder alone, and random mixes with torn bytes.
    void ReplayEveryPowerLoss(int mixes = 12)
    {
        ASSERT_FALSE(calls.empty());
        PowerLossModel model(states.front(), folders_, failedFlush_);
        std::mt19937 random(40);
        const auto durableBytes = [](const QByteArray& durable, const QByteArray&) {
            return durable;
        };
        const auto currentBytes = [](const QByteArray&, const QByteArray& current) {
            return current;
        };
        for (size_t at = 0; at <= calls.size(); ++at) {
            if (at > 0)
                model.Apply(calls[at - 1]);
            if (::testing::Test::HasFailure())
                return;
            CheckState(model, at, {[](const QString&) { return false; }, durableBytes},
                       QStringLiteral("nothing unflushed survives"));
            CheckState(model, at, {[](const QString&) { return true; }, currentBytes},
                       QStringLiteral("everything survives"));
            for (const QString& folder : model.Folders()) {
                CheckState(model, at,
                           {[folder](const QString& path) { return FolderOf(path) == folder; },
                            currentBytes},
                           QStringLiteral("only the entries of %1 survive").arg(folder));
            }
            for (int mix = 0; mix < mixes && !::testing::Test::HasFailure(); ++mix) {
                const unsigned seed = unsigned(random());
                auto coins = std::make_shared<std::mt19937>(seed);
                CheckState(
                    model, at,
                    {[seed](const QString& entry) { return qHash(entry, seed) % 2 == 0; },
                     [coins](const QByteArray& durable, const QByteArray& current) {
                         // An append cut anywhere; other bytes whole or not at all.
                         if (current.startsWith(durable) && (*coins)() % 2 == 0)
                             return current.left(
                                 durable.size() +
                                 qsizetype((*coins)() % (current.size() - durable.size() + 1)));
                         return (*coins)() % 2 == 0 ? current : durable;
                     }},
                    QStringLiteral("mix %1").arg(seed));
            }
            if (::testing::Test::HasFailure())
                return;
        }
    }

    // Each rename, each decision (record or journal record written), each removal and the
    // record's deletion comes after the flushes of what it depends on; each file made in place
    // comes after its declaration, is on the disk before the decision, and its declaration
    // goes only once the file is on the disk as it is then (kept, or removed again).
    void CheckFlushOrder()
    {
        PowerLossModel model(states.front(), folders_);
        QStringList temporaries; // of the running commit
        QStringList renamed;
        QStringList removed;
        // The files made in place under each declaration on the disk that names them.
        std::map<QString, QStringList> madeInPlace;
        QString decision; // the record or journal that decided the running commit
        for (const Call& call : calls) {
            const std::string what = call.path.toStdString();
            const bool record = NameOf(call.path) == QLatin1String("commit.rec");
            const bool journal = NameOf(call.path) == QLatin1String("commit.jrn");
            if ((record || journal) &&
                (call.call == FileCall::Create || call.call == FileCall::Write)) {
                for (const QString& temporary : temporaries)
                    EXPECT_TRUE(model.IsDurable(temporary))
                        << "the decision in " << what << " names " << temporary.toStdString()
                        << ", not yet on the disk";
                for (const auto& [declaration, files] : madeInPlace) {
                    for (const QString& file : files)
                        EXPECT_TRUE(model.IsDurable(file))
                            << "the decision in " << what << " comes before " << file.toStdString()
                            << ", made in place, is on the disk";
                }
                for (const QString& file : removed)
                    EXPECT_TRUE(model.IsDurable(file))
                        << "a removal of the commit before is not on the disk: "
                        << file.toStdString();
                decision = call.path;
                renamed.clear();
                removed.clear();
            }
            // Without a decision, a save of one file: its bytes on the disk before its rename.
            if (call.call == FileCall::Rename && decision.isEmpty()) {
                EXPECT_TRUE(model.AreBytesDurable(call.path) && temporaries.size() == 1)
                    << "renamed " << what << " without a decision, not being the one file saved"
                    << " or its bytes not on the disk";
            } else if (call.call == FileCall::Rename) {
                EXPECT_TRUE(model.IsDurable(decision))
                    << "renamed " << what << " before the decision was on the disk";
            }
            if (call.call == FileCall::Remove && !FileCommit::IsTemporaryName(NameOf(call.path))) {
                for (const QString& target : renamed)
                    EXPECT_TRUE(model.IsDurable(target))
                        << "removed " << what << " before the rename to " << target.toStdString()
                        << " was on the disk";
                if (record) {
                    for (const QString& file : removed)
                        EXPECT_TRUE(model.IsDurable(file))
                            << "deleted the record before the removal of " << file.toStdString()
                            << " was on the disk";
                }
            }
            QStringList declaredBy; // the declarations on the disk that name a file made in place
            const bool inPlace =
                call.call == FileCall::Link && !FileCommit::IsTemporaryName(NameOf(call.to));
            if (inPlace) {
                for (const QString& name : model.Names(QStringLiteral("."))) {
                    if (IsDeclaration(name) && model.IsDurable(name) &&
                        Declares(model.CurrentBytes(name), call.to))
                        declaredBy << name;
                }
                EXPECT_FALSE(declaredBy.isEmpty())
                    << "made " << call.to.toStdString()
                    << " in place before a declaration that names it was on the disk";
            }
            if (call.call == FileCall::Remove && IsDeclaration(call.path)) {
                for (const QString& file : madeInPlace[call.path])
                    EXPECT_TRUE(model.IsDurable(file))
                        << "removed the declaration " << what << " before " << file.toStdString()
                        << ", made in place, was on the disk as it is now";
                madeInPlace.erase(call.path);
            }
            model.Apply(call);
            for (const QString& declaration : declaredBy)
                madeInPlace[declaration] << call.to;
            // A body its caller copied is first heard of when the layer flushes it.
            if ((call.call == FileCall::Create || call.call == FileCall::FlushData) &&
                FileCommit::IsTemporaryName(NameOf(call.path)) && !temporaries.contains(call.path))
                temporaries << call.path;
            if (call.call == FileCall::Link && FileCommit::IsTemporaryName(NameOf(call.to)) &&
                !temporaries.contains(call.to))
                temporaries << call.to;
            if (call.call == FileCall::Rename) {
                temporaries.removeAll(call.path);
                renamed << call.to;
            }
            if (call.call == FileCall::Remove && !FileCommit::IsTemporaryName(NameOf(call.path)))
                removed << call.path;
            if (call.call == FileCall::Remove && NameOf(call.path) == QLatin1String("commit.rec"))
                decision.clear();
            if (call.call == FileCall::Remove)
                temporaries.removeAll(call.path);
        }
    }

public:
    std::vector<Files> states;
    std::vector<Call> calls;

private:
    QString root_;
    QStringList folders_;
    Start start_;
    std::map<int, Files> intended_;
    std::vector<std::pair<int, Files>> alsoFrom_;
    PowerLossModel::FailedFlush failedFlush_ = PowerLossModel::FailedFlush::WroteAll;
};

} // namespace powerloss
