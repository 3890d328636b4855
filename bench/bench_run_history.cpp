// A year of running: what runs leave behind stays bounded, and a run costs the same after 10,000 runs as in
// the first ones.
//   - avoided runs: 10,000 due runs of one item (MAX_LOG 10) whose command is missing, each checked, written
//     to RunLogs1 and trimmed as a launch does;
//   - a run's bookkeeping: 10,000 runs spread over 149 tracked items (MAX_LOG 10), each prepared by kelvane's
//     launch code (checks, run count, execution profile) and carried out by MOR002 (a real /bin/true, its log
//     line and result files, the item's totals, the log's trim).
// Each reports the size of what grows after run 100 and after run 10,000 (goal: 2x or less), and the cost of
// the last 1,000 runs against the first 1,000 (goal: 1.3x or less): in wall-clock time, as the median run,
// and in CPU time. A shared machine's load changes over the minutes a series takes, so the last 1,000 runs
// are also set against the first 1,000 runs of a twin folder made at the end, one run of each in turn: both
// then meet the same load, and only their history differs.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "MOR002.h"
#include "MORApolloHelpers.h"
#include "engine/ApplicationInfo.h"
#include "engine/LaunchChecks.h"
#include "logs/StorageUse.h"
#include "store/SchedItemInfo.h"
#include "store/SchedRecord.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 10000;
constexpr int kBlock = 1000;
constexpr int kEarlySize = 100;    // the run after which the size is first taken
constexpr int kSettledSize = 2000; // ... and again, once every item's log has reached its MAX_LOG

// The timed runs of one block: wall-clock milliseconds of each, and their CPU time in all.
struct Block {
    std::vector<double> wallMs;
    double cpuMs = 0;
    double wall() const {
        double sum = 0;
        for (double ms : wallMs)
            sum += ms;
        return sum;
    }
    double median() const {
        std::vector<double> sorted = wallMs;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

struct Figures {
    double earlyBytes = 0, settledBytes = 0, finalBytes = 0;
    Block first, last, twinFirst; // runs 1-1,000 and 9,001-10,000 of the series; runs 1-1,000 of the twin
};
std::map<std::string, Figures> g_figures;

double cpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A fresh application folder with `items` items made by `make`; it becomes the process's AppDir.
std::string newAppFolder(int items, const std::function<void(TSchedRecord&)>& make) {
    char base[] = "/tmp/kelvane-bench-history-XXXXXX";
    const std::string dir = ::mkdtemp(base);
    installAppFolder(dir, dir);
    setAppDir(dir);
    loadAppSecrets(dir);
    TMOR_Apollo handle(ScheduleTablePath(), 0);
    TableOpen(handle);
    for (int n = 1; n <= items; ++n) {
        TSchedRecord r;
        r.REC_NO = n;
        r.REV_NO = 1;
        r.TITLE = "Item " + std::to_string(n);
        r.WRK_DIR = "/tmp";
        r.TYP_SC = 1;
        r.SC_BG_DT = EncodeDateTime({2026, 1, 1, 9, 0, 0, 0});
        r.SC_END_DT = EncodeDate(9999, 12, 1);
        r.O_DAY_TM = EncodeTime(9, 0);
        r.MAX_LOG = 10;
        r.ACTIVE = true;
        r.AUTHOR = "Administrator";
        r.TR_EXCLUE1 = r.TR_EXCLUE2 = r.TR_EXCLUE3 = r.TR_EXCLUE4 = "N";
        r.SHOWOPTS = "0";
        r.WAV_PLAY = "b";
        make(r);
        handle.table().appendBlank();
        for (const auto& column : scheduleColumns())
            writeScheduleColumn(handle.table(), column, r);
    }
    TableClose(handle);
    return dir;
}

// One series of runs in its own application folder.
class Series {
public:
    using Run = std::function<void(int k)>; // run k (from 1) of the series, in the current AppDir
    Series(int items, const std::function<void(TSchedRecord&)>& make) : m_dir(newAppFolder(items, make)) {}
    ~Series() {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    const std::string& dir() const { return m_dir; }
    // The next run of the series, timed into `block` when one is given.
    void next(const Run& run, Block* block) {
        setAppDir(m_dir);
        const auto wall = std::chrono::steady_clock::now();
        const double cpu = cpuMs();
        run(++m_runs);
        if (block) {
            block->cpuMs += cpuMs() - cpu;
            block->wallMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count());
        }
    }
    int runs() const { return m_runs; }

private:
    std::string m_dir;
    int m_runs = 0;
};

// Runs a series of kRuns runs, timing its first and last kBlock runs; the last ones alternate with the first
// runs of a twin series. `size` measures what grows in the current AppDir.
void measure(benchmark::State& state, const std::string& name, const std::function<Series*()>& makeSeries,
             const std::function<Series::Run(const Series&)>& runOf, const std::function<std::uint64_t()>& size) {
    Figures f;
    for (auto _ : state) {
        std::unique_ptr<Series> series(makeSeries());
        const Series::Run run = runOf(*series);
        while (series->runs() < kRuns - kBlock) {
            series->next(run, series->runs() < kBlock ? &f.first : nullptr);
            if (series->runs() == kEarlySize)
                f.earlyBytes = static_cast<double>(size());
            if (series->runs() == kSettledSize)
                f.settledBytes = static_cast<double>(size());
        }
        std::unique_ptr<Series> twin(makeSeries());
        const Series::Run twinRun = runOf(*twin);
        for (int i = 0; i < kBlock; ++i) {
            if (i % 2) {
                series->next(run, &f.last);
                twin->next(twinRun, &f.twinFirst);
            } else {
                twin->next(twinRun, &f.twinFirst);
                series->next(run, &f.last);
            }
        }
        setAppDir(series->dir());
        f.finalBytes = static_cast<double>(size());
    }
    state.counters["size_ratio"] = f.finalBytes / f.earlyBytes;
    state.counters["cost_ratio"] = f.last.wall() / f.first.wall();
    state.counters["twin_ratio"] = f.last.wall() / f.twinFirst.wall();
    g_figures[name] = std::move(f);
}

std::uint64_t growingBytes() {
    std::uint64_t bytes = 0;
    for (const StorageEntry& e : StorageUse())
        bytes += e.bytes;
    return bytes;
}

void BM_AvoidedRunsOfOneItem(benchmark::State& state) {
    auto make = [] {
        return new Series(1, [](TSchedRecord& r) {
            r.COMMAND = "/no/such/program";
            r.LOG_BAD = true;
        });
    };
    auto runOf = [](const Series&) -> Series::Run {
        auto item = std::make_shared<TSchedRecord>();
        SchedItemGet(1, *item);
        return [item](int) {
            LaunchCheckReport report;
            CheckLaunchConditions(*item, false, &report);
        };
    };
    measure(state, "avoided", make, runOf, [] { return static_cast<std::uint64_t>(fs::file_size(RunLogs1Path())); });
}

void BM_RunBookkeepingOf149Items(benchmark::State& state) {
    auto make = [] {
        return new Series(149, [](TSchedRecord& r) {
            r.COMMAND = "/bin/true";
            r.TRACK_ITEM = true;
            r.LOG_OK = r.LOG_BAD = true;
        });
    };
    auto runOf = [](const Series& series) -> Series::Run {
        return [dir = series.dir()](int k) {
            const std::int32_t recNo = (k - 1) % 149 + 1;
            LaunchCheckReport report;
            if (!PrepareExecProfile(recNo, false, &report))
                std::fprintf(stderr, "run %d of item %d was refused\n", k, recNo);
            MORKelvaneLaunchAndWait(std::to_string(recNo).c_str(), dir.c_str());
        };
    };
    measure(state, "bookkeeping", make, runOf, growingBytes);
}

BENCHMARK(BM_AvoidedRunsOfOneItem)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_RunBookkeepingOf149Items)->Iterations(1)->Unit(benchmark::kSecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        report("10,000 avoided runs of one item (MAX_LOG 10), RunLogs1.dbf", "avoided");
        report("10,000 runs of 149 items (MAX_LOG 10), the tables and logs that grow", "bookkeeping");
    }

private:
    static void line(const char* what, double first, double last, const char* unit, const char* goal) {
        std::printf("  %-44s %9.2f %s -> %9.2f %s %6.2fx%s\n", what, first, unit, last, unit, last / first, goal);
    }
    static void report(const char* what, const std::string& name) {
        const auto it = g_figures.find(name);
        if (it == g_figures.end())
            return;
        const Figures& f = it->second;
        constexpr const char* kCostGoal = "  (goal: 1.3x or less)";
        std::printf("%s\n", what);
        line("size after run 100 -> after run 10,000", f.earlyBytes, f.finalBytes, "B ", "  (goal: 2x or less)");
        line("  after run 2,000 -> after run 10,000", f.settledBytes, f.finalBytes, "B ", "");
        line("runs 1-1,000 -> 9,001-10,000, ms a run", f.first.wall() / kBlock, f.last.wall() / kBlock, "ms",
             kCostGoal);
        line("  median run", f.first.median(), f.last.median(), "ms", "");
        line("  CPU time a run", f.first.cpuMs / kBlock, f.last.cpuMs / kBlock, "ms", "");
        line("twin's runs 1-1,000 -> 9,001-10,000, in turn", f.twinFirst.wall() / kBlock, f.last.wall() / kBlock, "ms",
             kCostGoal);
        line("  median run", f.twinFirst.median(), f.last.median(), "ms", "");
        line("  CPU time a run", f.twinFirst.cpuMs / kBlock, f.last.cpuMs / kBlock, "ms", "");
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
