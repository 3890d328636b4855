// The table engine against plain file I/O on the same bytes:
//   - open + full scan + close of a 149-row ScheduleTable (encrypted, as installed);
//   - append + commit + close of one row on a 10,000-row RunLogs1.
// Each is reported as a ratio to reading and rewriting the same bytes (read, write to a temporary file,
// flush, rename: the least a crash-safe rewrite costs). Goal: 3x or less.
#include "AppFolder.h"
#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "TableLayouts.h"
#include "dbf/FileIo.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unistd.h>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// The shared temporary application folder. The first setUp call makes it and every benchmark in
// the process uses it; main removes it at the end. An empty value means it has not been made yet.
std::string g_dir;

// Appends `rows` schedule rows numbered 1..rows and fills only a few columns. TYP_SC cycles
// through i % 67, so row 67 gets 0 again and the rows are not all alike.
void fillSchedule(int rows) {
    TMOR_Apollo h(ScheduleTablePath(), 0);
    TableOpen(h);
    auto& t = h.table();
    for (int i = 1; i <= rows; ++i) {
        t.appendBlank();
        t.replaceInteger("REC_NO", i);
        t.replaceString("TITLE", "Scheduled item number " + std::to_string(i));
        t.replaceString("COMMAND", "/usr/bin/backup-tool");
        t.replaceString("DESC", "Backs up the documents folder every night.");
        t.replaceInteger("TYP_SC", i % 67);
        t.replaceDouble("SC_BG_DT", 46000.25 + i);
        t.replaceLogical("ACTIVE", true);
    }
    TableClose(h);
}

// Fills RunLogs1 with `rows` rows spread over items 1..149, so row 149 goes back to item 1. Each
// row's RN_DATETM is one minute (1/1440 of a day) after the previous row's.
void fillRunLogs(int rows) {
    TMOR_Apollo h(RunLogs1Path(), 0);
    TableOpen(h);
    auto& t = h.table();
    for (int i = 0; i < rows; ++i) {
        t.appendBlank();
        t.replaceInteger("REC_NO", i % 149 + 1);
        t.replaceString("TITLE", "Avoided run");
        t.replaceString("COMMAND", "/usr/bin/backup-tool");
        t.replaceDouble("RN_DATETM", 46000.5 + i / 1440.0);
        t.replaceString("F_AND_ME", "FAIL");
    }
    TableClose(h);
}

// Runs its body only once. The first benchmark to call it builds the folder with 149 schedule rows
// and 10,000 log rows, and later calls return at once.
void setUp() {
    if (!g_dir.empty())
        return;
    char base[] = "/tmp/kelvane-bench-XXXXXX";
    g_dir = mkdtemp(base);
    installAppFolder(g_dir, g_dir);
    setAppDir(g_dir);
    fillSchedule(149);
    fillRunLogs(10000);
}

// The baseline each engine timing is divided by: read the whole file, then write the same bytes to
// a ".raw" sibling through writeFileAtomically. The table itself is never rewritten, so its size
// stays the same from one iteration to the next.
void rawReadRewrite(const std::string& path) {
    std::string bytes;
    dbf::readFile(path, bytes);
    dbf::writeFileAtomically(path + ".raw", bytes);
}

// Reads REC_NO from every row so the scan touches each record. The sum goes to DoNotOptimize so
// the loop cannot be dropped.
void BM_Scan149_Engine(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        TMOR_Apollo h(ScheduleTablePath());
        TableOpen(h);
        std::int64_t sum = 0;
        for (auto& t = h.table(); !t.eof(); t.skip())
            sum += t.getInteger("REC_NO");
        TableClose(h);
        benchmark::DoNotOptimize(sum);
    }
}
void BM_Scan149_RawReadRewrite(benchmark::State& state) {
    setUp();
    for (auto _ : state)
        rawReadRewrite(ScheduleTablePath());
}
void BM_Scan149_RawReadOnly(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        std::string bytes;
        dbf::readFile(ScheduleTablePath(), bytes);
        benchmark::DoNotOptimize(bytes);
    }
}
// Times opening RunLogs1 with mode 3, two field writes, a commit and a close on the table setUp
// filled. The handle is made anew in each iteration.
void BM_Append10000_Engine(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        TMOR_Apollo h(RunLogs1Path(), 3);
        TableOpen(h);
        h.table().replaceInteger("REC_NO", 1);
        h.table().replaceString("TITLE", "one more avoided run");
        h.table().commit();
        TableClose(h);
    }
}
void BM_Append10000_RawReadRewrite(benchmark::State& state) {
    setUp();
    for (auto _ : state)
        rawReadRewrite(RunLogs1Path());
}

BENCHMARK(BM_Scan149_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scan149_RawReadRewrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scan149_RawReadOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Append10000_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append10000_RawReadRewrite)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Records the adjusted real time of each plain iteration run under its benchmark name.
    // Aggregate rows such as means are skipped. The times are in each benchmark's own unit, which
    // both members of every pair share.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        ratio("open + scan + close, 149-row ScheduleTable", "BM_Scan149_Engine", "BM_Scan149_RawReadRewrite");
        ratio("  (against reading the bytes only)", "BM_Scan149_Engine", "BM_Scan149_RawReadOnly");
        ratio("append + commit + close, 10,000-row RunLogs1", "BM_Append10000_Engine", "BM_Append10000_RawReadRewrite");
    }

private:
    // Prints only when both names ran and the divisor is positive, so a filtered run leaves out a
    // pair instead of dividing by zero. Example: 450 µs for the engine against 150 µs for the
    // baseline prints 3.00x.
    void ratio(const char* what, const std::string& a, const std::string& b) {
        if (m_times.count(a) && m_times.count(b) && m_times[b] > 0)
            std::printf("%-48s %6.2fx  (goal: 3x or less)\n", what, m_times[a] / m_times[b]);
    }
    std::map<std::string, double> m_times;
};

} // namespace

// The custom reporter prints the ratios after the usual table. The folder is removed only if setUp
// ever ran.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    if (!g_dir.empty())
        fs::remove_all(g_dir, ec);
    return 0;
}
