/*
 * Times the search over the whole benchmark tree in two parts and compares the best total with the
 * archive load time it is given. The first part is the preparation taken from the session cache;
 * the second is the run that reads the subtree and builds the result set. RunSearchBenchmark logs
 * on afresh for each repeat, with OwnEveryGroup passed to the session, and loads the root folders
 * and then the top folder before calling SearchLibrary. It keeps the repeat with the smallest
 * total. The last repeat's result set then goes to ReportGridActions, which times a fixed sequence
 * of sort, group and filter steps on one grid model.
 */
#include "bench/searchbench.h"

#include "bench/benchsession.h"
#include "bench/benchtools.h"
#include "data/uAttributeGroups.h"
#include "data/uCachedLookups.h"
#include "data/uSearchResultSet.h"
#include "platform/ui/datagridmodel.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The top folder of the benchmark tree, below the library: every other folder lies below it.
constexpr int kSearchRoot = 101;
// Searches per run; only the fastest is reported, so one slow round does not set the figure.
constexpr int kSearchRepeats = 3;
constexpr int kSearchingEmployee = 101; // USER0

// One search's seconds split in two; the best repeat is chosen by Total, so a repeat wins or loses
// as a whole, not part by part.
struct SearchTimes
{
    double prepare = 0; // on the window's thread: what the search takes from the session cache
    double run = 0;     // on the worker: the subtree read and the result set built
    double Total() const { return prepare + run; }
};

// The result set of the whole tree, as Search builds it; its row count, -1 when the root
// cannot be read.
int SearchLibrary(Session& session, std::unique_ptr<vardomel::Table>& result, SearchTimes& times)
{
    TfrmArchParameters& cache = *session.cache;
    QElapsedTimer timer;
    timer.start();
    // The root must already be in the folder cache, as RunSearchBenchmark loads it first; a miss
    // returns -1 before anything is timed.
    const TFOLDER* root = FindFolderById(cache.FolderCache, kSearchRoot);
    if (!root)
        return -1;
    SearchRequest request;
    request.Root.CopyFolder(*root);
    // The result fields join the root group's attribute definitions with those of the group of the
    // library the root folder belongs to.
    const int library = LibraryOfFolder(*root, &cache.FolderCache);
    request.Fields = SearchResultFields(
        SearchAttributeDefinitions(cache.ParameterCache, kRootAttributeGroup),
        SearchAttributeDefinitions(cache.ParameterCache, AttributeGroupOf(library)), true);
    request.Signatures = SignatureLookups::From(cache.ParameterCache, cache.EmployeeCache);
    // Nanoseconds to seconds, e.g. 2,500,000 ns gives 0.0025 s; the timer then restarts so that
    // run excludes the preparation.
    times.prepare = timer.nsecsElapsed() / 1e9;
    timer.restart();
    // A non-zero return counts as failure; times.run stays 0, but the -1 makes the caller stop
    // before using it.
    if (RunSearch(cache.Dbpack(), request, result) != 0)
        return -1;
    times.run = timer.nsecsElapsed() / 1e9;
    return result->RowCount();
}

// The searching user owns every owner group, so that the whole tree is visible to the search.
void OwnEveryGroup(TdmFiles& files)
{
    // Sets WREMPID to the searching employee in every live slot of the owners table; it is handed
    // to Session as its fourth argument.
    vardomel::Table& owners = files.TableOf(TdmFiles::OWNERS_FILE);
    const int employee = owners.RequireField(u"WREMPID");
    // Starting at 0 and then from slot + 1 visits each live slot once; the loop ends when
    // NextLiveSlot returns SlotCount or more.
    for (int slot = owners.NextLiveSlot(0); slot < owners.SlotCount();
         slot = owners.NextLiveSlot(slot + 1))
        owners.SetInteger(slot, employee, kSearchingEmployee);
}

// Wall-clock seconds of one call of work, measured on the calling thread.
double Seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

void ReportGridActions(const vardomel::Table& result)
{
    // One model serves every action, so each action runs on the sort, group and filter state left
    // by those before it; later group actions call SetGroupColumns again with new columns.
    vardomel::DataGridModel model;
    // Looks up each column by name in the result set at the moment the action runs.
    const auto field = [&](const char* name) {
        return result.FieldIndex(QString::fromLatin1(name));
    };
    using Sort = vardomel::DataGridModel::SortColumn;
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"show the result set", [&] { model.SetTable(&result); }},
        {"sort by name", [&] { model.sort(field("$0Name")); }},
        {"sort by size, descending", [&] { model.sort(field("$0Size"), Qt::DescendingOrder); }},
        {"sort by type, then path",
         [&] {
             model.SetSortColumns({Sort{field("$0Type")}, Sort{field("$0Path")}});
         }},
        {"group by type, sum sizes",
         [&] {
             model.SetSummedColumns({field("$0Size")});
             model.SetGroupColumns({field("$0Type")});
         }},
        {"group by path, then type",
         [&] {
             model.SetGroupColumns({field("$0Path"), field("$0Type")});
         }},
        {"group by name", [&] { model.SetGroupColumns({field("$0Name")}); }},
        {"filter one path",
         [&] {
             // Filters the path column to the entry at index 1 of its distinct values;
             // QList::value gives an empty string when there are fewer than two distinct paths.
             model.SetColumnFilter(field("$0Path"), model.DistinctValues(field("$0Path")).value(1));
         }},
    };
    for (const auto& [label, action] : actions) {
        const double seconds = Seconds(action);
        // The counts are read after each action, so each printed line shows the model as that
        // action left it.
        std::printf("(l) %-28s %8.3f s on the window's thread (%d rows, %d top rows)\n", label,
                    seconds, model.ShownRowCount(), model.rowCount());
    }
}

} // namespace

int RunSearchBenchmark(const QString& home, double loadSeconds)
{
    // Starts at 1e30 so that the first repeat's total always replaces it.
    SearchTimes best{1e30, 1e30};
    int rows = 0;
    std::unique_ptr<vardomel::Table> result;
    for (int i = 0; i < kSearchRepeats; ++i) {
        // Each search starts from a session that has read only the top folders, as after logon.
        Session session(home, QStringLiteral("USER0"), QStringLiteral("pw0"), OwnEveryGroup);
        if (!session.ready)
            return BenchFail(QStringLiteral("cannot log on to the benchmark archive"));
        // Reads only the root folders, then the top folder by id; a negative return means that
        // folder could not be read.
        session.cache->LoadRootFolders();
        if (session.cache->LoadFolderIfMissing(kSearchRoot) < 0)
            return BenchFail(QStringLiteral("the top folder is not readable"));
        SearchTimes times;
        // rows keeps the last repeat's count, and result keeps that repeat's table for
        // ReportGridActions.
        rows = SearchLibrary(session, result, times);
        if (rows < 0)
            return BenchFail(QStringLiteral("the top folder is not readable"));
        if (times.Total() < best.Total())
            best = times;
    }
    std::printf("search: %d documents in the result set; %.3f s taking what it needs from the "
                "session cache, %.3f s reading the subtree and building the result set\n",
                rows, best.prepare, best.run);
    // The best total is compared with loadSeconds against a target of 0.5; only this figure
    // decides the return value, while the preparation share and grid timings are printed only.
    const bool met = PrintRatio("(h) search the whole tree / load all tables", best.Total(),
                                loadSeconds, 0.5, "s");
    PrintFigure("    of it on the window's thread / load", best.prepare, loadSeconds, "s");
    ReportGridActions(*result);
    return met ? 0 : 1;
}
