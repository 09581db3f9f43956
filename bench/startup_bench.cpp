// Start-up costs: the schema check on an existing file and one sign-in (one PBKDF2 of 100000 rounds).
#include "core/access/auth.h"
#include "core/db/database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orva;

static void BM_CreateDbAndTablesOnExistingFile(benchmark::State& state) {
    QTemporaryDir dir;
    database::use_database_file(dir.filePath("bench.ov"));
    database::create_db_and_tables();
    auth::register_user("bench", "b@x.in", "pw", "Bench");
    for (auto _ : state) database::create_db_and_tables();
}
BENCHMARK(BM_CreateDbAndTablesOnExistingFile)->Unit(benchmark::kMillisecond);

static void BM_AuthenticateUser(benchmark::State& state) {
    QTemporaryDir dir;
    database::use_database_file(dir.filePath("bench.ov"));
    database::create_db_and_tables();
    auth::register_user("bench", "b@x.in", "pw", "Bench");
    for (auto _ : state) benchmark::DoNotOptimize(auth::authenticate_user("bench", "pw"));
}
BENCHMARK(BM_AuthenticateUser)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
