// Start-up costs on the busy year: the schema check on the existing file and one sign-in (one PBKDF2 of
// 100000 rounds), each beside what a hand-written program must do at least: read the file's schema
// once, and read the user's row and derive the same key with the crypto library's PBKDF2 directly.
#include "core/access/auth.h"
#include "core/db/database.h"
#include "busy_year.h"
#include "hand_scan.h"
#include "timing.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <string>
#include <vector>

using namespace orva;

namespace {

volatile qint64 g_sink = 0;

static void BM_CreateDbAndTablesOnExistingFile(benchmark::State& state) {
    for (auto _ : state) database::create_db_and_tables();
}
BENCHMARK(BM_CreateDbAndTablesOnExistingFile)->Unit(benchmark::kMillisecond);

static void BM_AuthenticateUser(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(auth::authenticate_user(bench::OWNER, bench::OWNER_PASSWORD));
}
BENCHMARK(BM_AuthenticateUser)->Unit(benchmark::kMillisecond);

// Every table with its columns and every index, read from the file's own schema.
void ref_schema() {
    std::vector<std::string> tables;
    qint64 n = 0;
    bench::hand_scan("SELECT type, name, sql FROM sqlite_master", {}, [&](const bench::HandRow& r) {
        if (std::string(r.text(0)) == "table") tables.emplace_back(r.text(1));
        n += r.bytes(2);
    });
    for (const std::string& t : tables) {
        const std::string sql = "PRAGMA table_info(\"" + t + "\")";
        bench::hand_scan(sql.c_str(), {}, [&](const bench::HandRow& r) { n += r.bytes(1); });
    }
    g_sink = n;
}

// The user's row by name, then the stored salt's key derived and compared.
void ref_sign_in() {
    QByteArray stored;
    bench::hand_scan("SELECT hashed_password FROM user WHERE username = ?", {bench::OWNER},
                     [&](const bench::HandRow& r) { stored = QByteArray(r.text(0), r.bytes(0)); });
    const qsizetype colon = stored.indexOf(':');
    const QByteArray pw = bench::OWNER_PASSWORD.toUtf8(), salt = stored.left(colon);
    unsigned char key[32];
    PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                      auth::kPbkdf2Iterations, EVP_sha256(), sizeof key, key);
    g_sink = QByteArray(reinterpret_cast<const char*>(key), sizeof key).toHex() == stored.mid(colon + 1);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::open_busy_year();
    benchmark::RunSpecifiedBenchmarks();

    const int runs = 7;
    const double check = bench::median_ms([] { database::create_db_and_tables(); }, runs);
    const double check_ref = bench::median_ms(ref_schema, runs);
    const double sign_in = bench::median_ms([] { g_sink = auth::authenticate_user(bench::OWNER, bench::OWNER_PASSWORD).ok; }, runs);
    const double sign_in_ref = bench::median_ms(ref_sign_in, runs);
    std::printf("\n");
    bench::line("schema check of the busy year", check, "reading the file's schema by hand", check_ref);
    bench::line("sign-in of the owner", sign_in, "the user's row and the library's PBKDF2 of the same rounds", sign_in_ref);
    return 0;
}
