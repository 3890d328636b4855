// A full reload of the schedule list (refresh code 102) with 149 items that make the next-run search work
// hard, as a share of the 10-second due-check period. Goal: under 1 %.
//   - interval every minute, four time ranges, six excluded weekdays, begin years back;
//   - yearly on 29 February; last business day of the month; custom lists of 730 dates;
//   every item with 730 dates to exclude.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "MORApolloHelpers.h"
#include "engine/ScheduleList.h"
#include "store/SchedRecord.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>

using namespace kelvane;

namespace {

std::string g_dir;

TDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return EncodeDateTime({y, mo, d, h, mi, 0, 0});
}

void setUp() {
    if (!g_dir.empty())
        return;
    char base[] = "/tmp/kelvane-bench-list-XXXXXX";
    g_dir = mkdtemp(base);
    installAppFolder(g_dir, g_dir);
    setAppDir(g_dir);
    loadAppSecrets(g_dir);
    {
        TMOR_Apollo items(ScheduleTablePath(), 0);
        TableOpen(items);
        auto& t = items.table();
        for (int n = 1; n <= 149; ++n) {
            TSchedRecord r;
            r.REC_NO = n;
            r.TITLE = "Stress item " + std::to_string(n);
            r.ACTIVE = true;
            r.SC_BG_DT = at(2019, 3, 1, 0, 7);
            r.SC_END_DT = at(9999, 12, 1);
            r.EXCLDTLIST = true;
            r.TR_EXCLUE1 = r.TR_EXCLUE2 = r.TR_EXCLUE3 = r.TR_EXCLUE4 = "N";
            switch (n % 4) {
            case 0: // interval every minute, nearly everything excluded
                r.TYP_SC = 5;
                r.TI_QTY = 1;
                r.TI_UNIT = 1;
                r.O_DAY_EXCL = "234567";
                r.TR_EXCLUE1 = r.TR_EXCLUE2 = r.TR_EXCLUE3 = r.TR_EXCLUE4 = "Y";
                r.TR_EXCLU1F = EncodeTime(0, 0), r.TR_EXCLU1T = EncodeTime(5, 59);
                r.TR_EXCLU2F = EncodeTime(6, 0), r.TR_EXCLU2T = EncodeTime(11, 59);
                r.TR_EXCLU3F = EncodeTime(12, 0), r.TR_EXCLU3T = EncodeTime(17, 59);
                r.TR_EXCLU4F = EncodeTime(18, 0), r.TR_EXCLU4T = EncodeTime(23, 58);
                break;
            case 1:
                r.TYP_SC = 4;
                r.O_YR_MT = 2;
                r.O_YR_DAY = 29;
                r.O_YR_TM = EncodeTime(6, 0);
                break;
            case 2:
                r.TYP_SC = 64;
                r.LSTFRST_TM = EncodeTime(18, 0);
                break;
            default:
                r.TYP_SC = 66;
                r.INCLDTLIST = true;
            }
            t.appendBlank();
            for (const auto& column : scheduleColumns())
                writeScheduleColumn(t, column, r);
            t.replaceLogical("STATUSFILE", true);
        }
        TableClose(items);
    }
    TMOR_Apollo excluded(DatesToExcludeForRecNoPath(), 0);
    TableOpen(excluded);
    TMOR_Apollo custom(DatesToIncludeForRecNoPath(), 0);
    TableOpen(custom);
    for (int n = 1; n <= 149; ++n)
        for (int i = 0; i < 730; ++i) {
            // Most of two years excluded, so the searches must walk far.
            excluded.table().appendBlank();
            excluded.table().replaceInteger("REC_NO", n);
            excluded.table().replaceDouble("EXCLUDE_DT", at(2026, 12, 1) + i);
            if (n % 4 == 3) {
                custom.table().appendBlank();
                custom.table().replaceInteger("REC_NO", n);
                custom.table().replaceDouble("INCLUDE_DT", at(2025, 1, 1, 9) + i);
            }
        }
    TableClose(excluded);
    TableClose(custom);
}

FixedClock g_clock(at(2026, 12, 13, 10, 0));

void BM_FullReload149(benchmark::State& state) {
    setUp();
    setClock(&g_clock);
    ScheduleList list;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list.RefreshScheduleList(102);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(list.entry(1).nextRun);
    }
    // Percent of the 10-second period, per reload.
    state.counters["percent_of_10s"] = benchmark::Counter(seconds * 10.0, benchmark::Counter::kAvgIterations);
    setClock(nullptr);
}
BENCHMARK(BM_FullReload149)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    if (!g_dir.empty())
        std::filesystem::remove_all(g_dir, ec);
    return 0;
}
