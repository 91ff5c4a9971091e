// pay-desks: several cash desks paying at once on the Firebird server on
// loopback, each a process of its own, all taking their numbers from one
// document counter (set 1, cash receipt orders), against the floor: the
// same payments with the number taken by a plain row update inside the
// payment's transaction, retried after an update conflict - the fastest
// gap-free numbering the database allows (PayFloor.h).
//
// Each side has its desks (--desks, 8), started once and kept: a library
// desk logs in through the exports and pays through PayTaxOrders, a floor
// desk pays through the client API. A sample of a side: open orders made
// untimed for every desk (each payment a few orders of the desk's own, so
// that the desks compete for the counter, not for the orders), then all
// its desks pay non-stop for --seconds; each desk measures every payment's
// wall time and reports its count, its own time and its worst payment. The
// sample's figure is the sum of the desks' payments per second; a round's
// ratio is the library's over the floor's. After every sample the numbers
// issued are checked gap-free and unique per counter, and no counter may
// stay locked.
//
// The databases are two sample installations on the server, the income
// connection off in both. Without a configured server (PLEXA_FB_SERVER,
// PLEXA_FB_PORT, PLEXA_FB_USER, PLEXA_FB_PASSWORD, as
// scripts/start-firebird.sh prints them) the benchmark is skipped, exit 77.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AbbaRunner.h"
#include "BenchCommon.h"
#include "ExportSession.h"
#include "FloorConnection.h"
#include "FloorMessage.h"
#include "PayFloor.h"
#include "payments/uDocCountLocker.h"
#include "plexanoui.h"

extern char** environ;

namespace plexa::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSkipped = 77;

// The server of PLEXA_FB_*; none when it is not configured.
struct TServer {
    std::string host, port, user, password;
    std::string connection(const std::string& path) const { return host + "/" + port + ":" + path; }
    TFloorLogin login(const std::string& path) const { return {connection(path), user, password}; }
};

std::optional<TServer> ConfiguredServer() {
    auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    TServer server{env("PLEXA_FB_SERVER"), env("PLEXA_FB_PORT"), env("PLEXA_FB_USER"), env("PLEXA_FB_PASSWORD")};
    if (server.host.empty() || server.user.empty() || server.password.empty()) return std::nullopt;
    if (server.port.empty()) server.port = "3050";
    return server;
}

// Starts a program with its argument vector (nothing passes through a
// shell); the given descriptors (unless -1) become its standard input,
// output and error.
pid_t Spawn(const std::vector<std::string>& args, int input, int output, int errors,
            const std::vector<std::string>& extraEnv = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
    if (errors >= 0) posix_spawn_file_actions_adddup2(&actions, errors, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText(extraEnv);
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    std::vector<char*> envp;
    for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A fresh sample installation owned by the server login, in the benchmark's
// folder, which the server opens.
std::string CreateServerSampleDatabase(const TServer& server, const std::string& name) {
    std::string path = BenchFolder() + "/" + name + ".fdb";
    std::filesystem::remove(path);
    const std::string log = path + ".log";
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) throw std::runtime_error("cannot write " + log);
    const pid_t pid = Spawn({"/bin/bash", PLEXA_SOURCE_DIR "/db/firebird/create-db.sh", path, "--sample"}, -1, out, out,
                            {"ISC_USER=" + server.user});
    close(out);
    if (WaitFor(pid) != 0) throw std::runtime_error("cannot create the sample database, see " + log);
    // The server's own user opens the file.
    chmod(path.c_str(), 0666);
    chmod(BenchFolder().c_str(), 0755);
    return path;
}

// --- A desk: the worker process

struct TDeskReport {
    int paid = 0;
    double seconds = 0;
    double worstMs = 0;
    int retries = 0;
    bool ranOut = false;
    std::vector<double> timesMs;  // of every payment, in order
};

std::vector<std::string> ReadLists(const std::string& file) {
    std::vector<std::string> lists;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lists.push_back(line);
    return lists;
}

// Pays the lists one after another until the time is up.
template <typename PayOne>
TDeskReport PayFor(double seconds, const std::vector<std::string>& lists, PayOne&& payOne) {
    TDeskReport report;
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::size_t next = 0;
    while (Clock::now() < deadline) {
        if (next == lists.size()) {
            report.ranOut = true;
            break;
        }
        const auto before = Clock::now();
        payOne(lists[next++]);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        report.worstMs = std::max(report.worstMs, ms);
        report.timesMs.push_back(ms);
        ++report.paid;
    }
    report.seconds = SecondsSince(started);
    return report;
}

// A desk's trace (--trace FOLDER): what it went through, each step with the
// machine's monotonic clock in microseconds, so that the traces of all
// desks can be read as one time line. Kept in memory while the desk pays
// and written after each sample, so that writing costs no payment time.
//   <us> pay <n>        a payment begins      <us> paid <n>    it ended
//   <us> trying <t>     a lock attempt begins (the desk's ticket, 0 without)
//   <us> tried <o>      a lock attempt: 0 locked, 1 refused, 2 row in use, 3 not in turn
//   <us> ticket <t>     a place in the line taken
//   <us> woke 0|1       a wait ended (1: by a release, 0: by the time)
//   <us> looked <p>     a look: the desk's place in the line (0 first), -1 locked
class TDeskTrace {
public:
    static TDeskTrace& Of() {
        static TDeskTrace trace;
        return trace;
    }
    void start(const char* file) {
        file_ = file;
        steps_.reserve(1 << 16);
        payments::ObserveCounterWaits(&TDeskTrace::Observe);
    }
    bool on() const { return !file_.empty(); }
    void add(const char* step, int64_t value) {
        if (on()) steps_.push_back({Now(), step, value});
    }
    void flush() {
        if (!on()) return;
        std::ofstream out(file_, std::ios::app);
        for (const TStep& s : steps_) out << s.us << ' ' << s.step << ' ' << s.value << '\n';
        steps_.clear();
    }

private:
    struct TStep {
        int64_t us;
        const char* step;
        int64_t value;
    };
    static int64_t Now() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
    }
    static void Observe(payments::TCounterWaitStep step, int32_t value) {
        static constexpr const char* kNames[] = {"tried", "ticket", "woke", "looked", "trying"};
        Of().add(kNames[static_cast<int>(step)], value);
    }
    std::string file_;
    std::vector<TStep> steps_;
};

// The desk's commands on its standard input, its answers on its output:
//   ORDERS <file>   the payments of the next sample, one id list a line -> READY
//   GO <seconds>    pays them until the time is up
//                   -> DONE <paid> <seconds> <worst ms> <retries> <ran out> <ms of each payment, comma-separated>
// End of input ends the desk; a failure answers FAILED <text> and ends it.
int RunDesk(const std::string& side, const TFloorLogin& login, int perPayment) {
    // A desk of its own computer: its own home and temporary folder.
    const std::string home = BenchFolder();
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", home.c_str(), 1);
    if (const char* trace = std::getenv("PLEXA_PAY_DESK_TRACE")) TDeskTrace::Of().start(trace);
    std::unique_ptr<TExportSession> session;
    std::unique_ptr<PayFloor> floor;
    if (side == "library") {
        session = std::make_unique<TExportSession>();
        session->openConnection(login.connection, login.user, login.password);
    } else {
        floor = std::make_unique<PayFloor>(login, perPayment, TFloorNumbering::kRowUpdate);
    }
    int payment = 0;
    auto payOne = [&](const std::string& ids) {
        TDeskTrace::Of().add("pay", ++payment);
        struct TPaid {
            int n;
            ~TPaid() { TDeskTrace::Of().add("paid", n); }
        } paid{payment};
        if (floor) return floor->pay(ids);
        char text[64];
        double payDate = 0;
        PlexaInteger invoiceId = 0;
        PayTaxOrders(ids.c_str(), 'C', 0, sizeof text, text, &payDate, &invoiceId);
        if (invoiceId <= 0) throw std::runtime_error("PayTaxOrders gave no document");
    };
    std::vector<std::string> lists;
    char line[4096];
    while (std::fgets(line, sizeof line, stdin)) {
        std::string command(line);
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
        if (command.rfind("ORDERS ", 0) == 0) {
            lists = ReadLists(command.substr(7));
            std::printf("READY\n");
        } else if (command.rfind("GO ", 0) == 0) {
            const int retriesBefore = floor ? floor->retries : 0;
            TDeskReport r = PayFor(std::stod(command.substr(3)), lists, payOne);
            r.retries = floor ? floor->retries - retriesBefore : 0;
            std::printf("DONE %d %.6f %.3f %d %d ", r.paid, r.seconds, r.worstMs, r.retries, r.ranOut ? 1 : 0);
            for (std::size_t i = 0; i < r.timesMs.size(); ++i) std::printf(i ? ",%.3f" : "%.3f", r.timesMs[i]);
            std::printf("\n");
            TDeskTrace::Of().flush();
        } else {
            throw std::runtime_error("unknown command: " + command);
        }
        std::fflush(stdout);
    }
    floor.reset();
    session.reset();
    std::filesystem::remove_all(home);
    return 0;
}

// The comma-separated payment times of a desk's report.
std::vector<double> PaymentTimes(const std::string& list) {
    std::vector<double> times;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        times.push_back(std::stod(list.substr(at, comma - at)));
        at = comma + 1;
    }
    return times;
}

// --- The parent's side of a desk

class TDeskProcess {
public:
    TDeskProcess(const std::string& side, const TServer& server, const std::string& path, int perPayment,
                 const std::string& traceFile) {
        int toDesk[2], fromDesk[2];
        if (pipe2(toDesk, O_CLOEXEC) != 0 || pipe2(fromDesk, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make the pipes of a desk");
        // The login's password comes with the environment, never on the command line.
        pid_ = Spawn({"/proc/self/exe", "pay-desk-worker", side, server.connection(path), std::to_string(perPayment)},
                     toDesk[0], fromDesk[1], -1,
                     traceFile.empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{"PLEXA_PAY_DESK_TRACE=" + traceFile});
        close(toDesk[0]);
        close(fromDesk[1]);
        to_ = fdopen(toDesk[1], "w");
        from_ = fdopen(fromDesk[0], "r");
    }
    ~TDeskProcess() {
        if (to_) std::fclose(to_);
        if (from_) std::fclose(from_);
        if (pid_ > 0) WaitFor(pid_);
    }
    TDeskProcess(const TDeskProcess&) = delete;
    TDeskProcess& operator=(const TDeskProcess&) = delete;

    void send(const std::string& command) {
        if (std::fprintf(to_, "%s\n", command.c_str()) < 0 || std::fflush(to_) != 0)
            throw std::runtime_error("a desk has gone");
    }
    // The desk's next answer; its failure, or its end, is raised.
    std::string answer() {
        char* line = nullptr;
        std::size_t size = 0;
        const ssize_t read = getline(&line, &size, from_);
        std::string text = read > 0 ? std::string(line, static_cast<std::size_t>(read)) : std::string();
        std::free(line);
        if (read <= 0) throw std::runtime_error("a desk ended without an answer");
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.rfind("FAILED", 0) == 0 || (text != "READY" && text.rfind("DONE ", 0) != 0))
            throw std::runtime_error("a desk: " + text);
        return text;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// Per counter of set 1, the numbers of the documents against the counter:
// each issued once, none missing, the count where the last one left it.
void CheckNumbers(const TServer& server, const std::string& path, int documents) {
    struct TColumn {
        int docType;
        const char* column;
    };
    static constexpr TColumn kColumns[] = {{1, "IN_PKONUM"}, {3, "IN_INVOICENUM"}, {4, "IN_PKWNUM"}, {7, "IN_BONUM"}};
    FloorConnection c(server.connection(path), server.user, server.password);
    Firebird::ITransaction* t = c.startReadOnly();
    auto figures = [&](const std::string& sql) {
        Firebird::IStatement* s = c.att->prepare(&c.st, t, 0, sql.c_str(), 1, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        TMessage out(c.st, s->getOutputMetadata(&c.st));
        s->execute(&c.st, t, nullptr, nullptr, out.meta(), out.data());
        std::vector<double> values;
        for (unsigned i = 0; i < out.meta()->getCount(&c.st); ++i) {
            if (out.isNull(i)) values.push_back(0);
            else if (out.meta()->getType(&c.st, i) == SQL_DOUBLE) values.push_back(out.get<double>(i));
            else if (out.meta()->getType(&c.st, i) == SQL_INT64) values.push_back(static_cast<double>(out.get<int64_t>(i)));
            else values.push_back(out.get<int32_t>(i));
        }
        s->free(&c.st);
        return values;
    };
    std::string broken;
    int numbered = 0;
    for (const TColumn& col : kColumns) {
        // The sample installation starts counter set 1 at 0; only this benchmark's user pays here.
        const std::string column = col.column;
        const std::vector<double> n = figures("select count(*), count(distinct " + column + "), min(" + column +
                                              "), max(" + column + ") from Invoices where " + column + " <> -1");
        const std::vector<double> count =
            figures("select DC_COUNT from DocCounts where DC_ID = 1 and DC_DOCTYPE = " + std::to_string(col.docType));
        const double issued = n[0], distinct = n[1], first = n[2], last = n[3], counter = count.at(0);
        numbered += static_cast<int>(issued);
        if (distinct != issued) broken += " type " + std::to_string(col.docType) + ": numbers issued twice;";
        if (counter != issued || (issued > 0 && (first != 1 || last != issued)))
            broken += " type " + std::to_string(col.docType) + ": numbers " + std::to_string(first) + ".." +
                      std::to_string(last) + " for " + std::to_string(issued) + " documents, counter at " +
                      std::to_string(counter) + ";";
    }
    const double locked = figures("select count(*) from DocCounts where DC_LOCKED <> 0").at(0);
    t->commit(&c.st);
    if (locked != 0) broken += " counters left locked;";
    if (numbered != documents)
        broken += " " + std::to_string(numbered) + " numbered documents for " + std::to_string(documents) + " payments;";
    if (!broken.empty()) throw std::runtime_error("the numbers of " + path + " are broken:" + broken);
}

// One side's desks, their databases and their figures.
class TDeskSide {
public:
    // `worker` is the desks' kind, "library" or "floor"; `name` names the side.
    TDeskSide(std::string name, const std::string& worker, const TServer& server, int desks, int perPayment,
              double seconds, bool withoutLine, const std::string& traceFolder)
        : name_(std::move(name)), server_(server), perPayment_(perPayment), seconds_(seconds) {
        path_ = CreateServerSampleDatabase(server, "pay-desks-" + name_);
        orders_ = std::make_unique<OrderMaker>(server.login(path_));
        orders_->switchIncomeOff();
        if (withoutLine) orders_->dropWaitingLine();
        for (int i = 0; i < desks; ++i)
            desks_.push_back(std::make_unique<TDeskProcess>(
                worker, server, path_, perPayment,
                traceFolder.empty() ? "" : traceFolder + "/" + name_ + "-" + std::to_string(i) + ".trace"));
    }

    // Untimed: every desk's payments of the next sample, made and handed over.
    void prepare() {
        // Enough for twice the best rate a desk reached so far.
        const int payments = static_cast<int>(std::ceil(2 * bestDeskRate_ * seconds_)) + 20;
        for (std::size_t i = 0; i < desks_.size(); ++i) {
            const std::vector<std::string> lists = orders_->make(payments, perPayment_);
            const std::string file = BenchFolder() + "/" + name_ + "-desk-" + std::to_string(i) + ".orders";
            std::ofstream out(file);
            for (const std::string& l : lists) out << l << '\n';
            out.close();
            desks_[i]->send("ORDERS " + file);
        }
        for (auto& desk : desks_) desk->answer();
    }

    // All desks pay at once; the sum of their payments per second.
    double pay() {
        char go[64];
        std::snprintf(go, sizeof go, "GO %.3f", seconds_);
        for (auto& desk : desks_) desk->send(go);
        double rate = 0, worst = 0;
        int paid = 0, retries = 0;
        bool ranOut = false;
        std::vector<double> times;
        for (auto& desk : desks_) {
            TDeskReport r;
            int out = 0, consumed = 0;
            const std::string report = desk->answer();
            if (std::sscanf(report.c_str(), "DONE %d %lf %lf %d %d %n", &r.paid, &r.seconds, &r.worstMs, &r.retries,
                            &out, &consumed) != 5)
                throw std::runtime_error("a desk's report cannot be read");
            r.timesMs = PaymentTimes(report.substr(static_cast<std::size_t>(consumed)));
            if (static_cast<int>(r.timesMs.size()) != r.paid)
                throw std::runtime_error("a desk reported " + std::to_string(r.timesMs.size()) + " times for " +
                                         std::to_string(r.paid) + " payments");
            times.insert(times.end(), r.timesMs.begin(), r.timesMs.end());
            rate += r.paid / r.seconds;
            worst = std::max(worst, r.worstMs);
            paid += r.paid;
            retries += r.retries;
            ranOut |= out != 0;
            bestDeskRate_ = std::max(bestDeskRate_, r.paid / r.seconds);
        }
        if (ranOut) throw std::runtime_error(name_ + ": a desk ran out of orders before its time was up");
        documents_ += paid;
        CheckNumbers(server_, path_, documents_);
        // The first sample is the warm-up, not counted.
        if (samples_++ > 0) {
            worstMs_ = std::max(worstMs_, worst);
            timesMs_.insert(timesMs_.end(), times.begin(), times.end());
            paid_ += paid;
            retries_ += retries;
        } else {
            warmUpWorstMs_ = worst;
        }
        return rate;
    }

    double worstMs() const { return worstMs_; }
    // The payment time below which the share of the counted payments lies.
    double percentileMs(double share) const {
        if (timesMs_.empty()) return 0;
        std::vector<double> sorted = timesMs_;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size()))) - 1;
        return sorted[std::min(at, sorted.size() - 1)];
    }
    double warmUpWorstMs() const { return warmUpWorstMs_; }
    int paid() const { return paid_; }
    int retries() const { return retries_; }
    int documents() const { return documents_; }

private:
    std::string name_;
    TServer server_;
    int perPayment_;
    double seconds_;
    std::string path_;
    std::unique_ptr<OrderMaker> orders_;
    std::vector<std::unique_ptr<TDeskProcess>> desks_;
    double bestDeskRate_ = 60;  // a first guess, payments per second of one desk
    int samples_ = 0, paid_ = 0, retries_ = 0, documents_ = 0;
    double worstMs_ = 0, warmUpWorstMs_ = 0;
    std::vector<double> timesMs_;  // of the counted samples' payments
};

}  // namespace

namespace {

void ReportDeskFailure(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    std::printf("FAILED %s\n", text.c_str());
}

std::string FbFailureText(const Firebird::FbException& e) {
    char text[2048];
    Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
    return text;
}

}  // namespace

int RunPayDeskWorker(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    try {
        if (argc != 3) throw std::invalid_argument("usage: pay-desk-worker library|floor CONNECTION ORDERS_PER_PAYMENT");
        const std::optional<TServer> server = ConfiguredServer();
        if (!server) throw std::runtime_error("no Firebird server configured");
        const std::string side = argv[0];
        if (side != "library" && side != "floor") throw std::invalid_argument("pay-desk-worker: library or floor");
        return RunDesk(side, {argv[1], server->user, server->password}, std::atoi(argv[2]));
    } catch (const std::exception& e) {
        ReportDeskFailure(e.what());
    } catch (const Firebird::FbException& e) {
        // The floor's desks work on the client API directly: its failures
        // are no std::exception, and they end this desk alone.
        ReportDeskFailure(FbFailureText(e));
    } catch (...) {
        ReportDeskFailure("an exception of an unknown kind");
    }
    std::fflush(stdout);
    // The desk's home and temporary folder go with it also after a failure.
    std::error_code ignored;
    std::filesystem::remove_all(BenchFolder(), ignored);
    return 1;
}

int RunPayDesks(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const std::optional<TServer> server = ConfiguredServer();
    if (!server) {
        std::printf("pay-desks: skipped: no Firebird server configured (PLEXA_FB_SERVER, PLEXA_FB_USER, "
                    "PLEXA_FB_PASSWORD; eval \"$(bash scripts/start-firebird.sh)\" sets them)\n");
        return kSkipped;
    }
    try {
        const TBenchOptions options(argc, argv);
        const int desks = options.intValue("--desks", 8);
        const int seconds = options.intValue("--seconds", 5);
        const int perPayment = options.intValue("--orders", 3);
        // 1: the library's desks without the line of waiting desks (the random turn pause), for comparison.
        const bool withoutLine = options.intValue("--without-line", 0) != 0;
        // --against no-line: the other side is the library's desks without the line, in place of the floor.
        const std::string against = options.textValue("--against", "floor");
        // --trace FOLDER: each desk writes the trace of its payments and waits there.
        const std::string traceFolder = options.textValue("--trace", "");
        if (!traceFolder.empty()) std::filesystem::create_directories(traceFolder);
        if (against != "floor" && against != "no-line")
            throw std::invalid_argument("--against is floor or no-line, not " + against);
        std::optional<TDeskSide> library, floor;
        if (options.onlySide().empty() || options.onlySide() == "library")
            library.emplace("library", "library", *server, desks, perPayment, seconds, withoutLine, traceFolder);
        if (options.onlySide().empty() || options.onlySide() == against)
            floor.emplace(against, against == "floor" ? "floor" : "library", *server, desks, perPayment, seconds,
                          against == "no-line", traceFolder);
        const TComparison pay = CompareAbba(
            options, {"library", {}, [&] { library->prepare(); }, [&] { return library->pay(); }},
            {against, {}, [&] { floor->prepare(); }, [&] { return floor->pay(); }});
        std::printf("%d desks paying for %d s a sample, %d orders a payment (the first overdue), one counter\n", desks,
                    seconds, perPayment);
        char figures[512];
        const double libraryRate = pay.medianSeconds(true), floorRate = pay.medianSeconds(false);
        if (library) {
            std::printf("library: %.1f payments/s (median of %zu samples), %d payments, payment p50 %.1f ms, p99 %.1f ms, "
                        "worst %.1f ms (warm-up %.1f ms)\n",
                        libraryRate, pay.aSeconds.size(), library->paid(), library->percentileMs(0.5),
                        library->percentileMs(0.99), library->worstMs(), library->warmUpWorstMs());
        }
        if (floor) {
            std::printf("%s: %.1f payments/s (median of %zu samples), %d payments, %d paid again after an update "
                        "conflict, payment p50 %.1f ms, p99 %.1f ms, worst %.1f ms (warm-up %.1f ms)\n",
                        against.c_str(), floorRate, pay.bSeconds.size(), floor->paid(), floor->retries(), floor->percentileMs(0.5),
                        floor->percentileMs(0.99), floor->worstMs(), floor->warmUpWorstMs());
        }
        if (pay.compared)
            std::printf("payments per second library/%s: ratio %.3f (min %.3f, max %.3f, %zu rounds ABBA)\n",
                        against.c_str(), pay.median(), pay.min(), pay.max(), pay.ratios.size());
        std::printf("numbers checked gap-free and unique after every sample\n");
        std::printf("reproduce: build/bench/plexa-bench pay-desks%s\n", options.commandTail().c_str());
        std::snprintf(figures, sizeof figures,
                      "library_pps=%.1f floor_pps=%.1f p50_library_ms=%.1f p99_library_ms=%.1f worst_library_ms=%.1f "
                      "p50_floor_ms=%.1f p99_floor_ms=%.1f worst_floor_ms=%.1f desks=%d seconds=%d orders=%d income=off line=%s against=%s",
                      libraryRate, floorRate, library ? library->percentileMs(0.5) : 0.0,
                      library ? library->percentileMs(0.99) : 0.0, library ? library->worstMs() : 0.0,
                      floor ? floor->percentileMs(0.5) : 0.0, floor ? floor->percentileMs(0.99) : 0.0,
                      floor ? floor->worstMs() : 0.0, desks, seconds, perPayment, withoutLine ? "off" : "on", against.c_str());
        library.reset();
        floor.reset();
        PrintResult("pay-desks", {{"pay", pay}}, figures);
        std::filesystem::remove_all(BenchFolder());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pay-desks: %s\n", e.what());
    } catch (const Firebird::FbException& e) {
        std::fprintf(stderr, "pay-desks: %s\n", FbFailureText(e).c_str());
    } catch (...) {
        std::fprintf(stderr, "pay-desks: an exception of an unknown kind\n");
    }
    return 1;
}

}  // namespace plexa::bench
