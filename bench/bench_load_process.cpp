// Loading the record list in a process of its own: the peak resident memory and the CPU time
// of a process that reads the list's file and loads it into an open data set, against one that
// reads the same file and parses it with pugixml into its DOM, and of qzrs printing the list
// (its output thrown away) and with a filter that no row passes (its load alone, nearly). Each side
// runs as a child process (this program started again, or qzrs), and the kernel measures it from
// outside: wait4's ru_maxrss is the peak resident set of the whole process, user plus system time
// its CPU time over every thread. A child's ru_maxrss starts from the resident set of the process
// that started it (the kernel takes it over at exec), so this process stays small: the list files
// are written by a child as well.
//
// Each case runs on every core the program may use and pinned to one of them (the first it may
// use, or the one --core names), in turns, so that the two sides of a comparison meet the same
// machine. The figures are medians over the repetitions.
//
//     bench_load_process [--rows 100000,1000000] [--repetitions 3] [--core N]

#include "ListData.h"
#include "data/AdoXml.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <pugixml.hpp>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// ---- the children ----

QByteArray fileBytes(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    return file.readAll();
}

// Both sides end with _Exit as soon as the load is done: what a process spends on taking
// its memory down is not part of a load.
int loadIntoDataSet(const char* path) {
    QString error;
    ado::RecordsetPtr recordset = ado::XmlBytesToRecordset(fileBytes(path), &error);
    if (!recordset) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    vcl::TADODataSet dataSet;
    dataSet.SetRecordset(std::move(recordset));
    std::printf("%d\n", dataSet.RecordCount());
    std::fflush(stdout);
    std::_Exit(0);
}

// A process that loads nothing: the peak and CPU time every child has from its libraries alone.
int stayAtRest() {
    std::_Exit(0);
}

int parseWithPugixml(const char* path) {
    QByteArray bytes = fileBytes(path);
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(bytes.data(), size_t(bytes.size()));
    if (!result) {
        std::fprintf(stderr, "%s\n", result.description());
        return 1;
    }
    std::printf("%d\n", int(std::distance(document.begin(), document.end())));
    std::fflush(stdout);
    std::_Exit(0);
}

int writeList(const char* rows, const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(qzbench::listXml(std::atoi(rows)).toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// ---- the measuring side ----

struct Usage {
    double peakMiB = 0;
    double cpuMs = 0;
    double wallMs = 0;
};

double ms(const timeval& t) {
    return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
}

/// Runs `arguments` as a child (its output to /dev/null) and answers what the kernel measured.
Usage runChild(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto ended = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return {double(usage.ru_maxrss) / 1024, ms(usage.ru_utime) + ms(usage.ru_stime),
            std::chrono::duration<double, std::milli>(ended - started).count()};
}

Usage median(std::vector<Usage> runs) {
    auto middle = [&](auto member) {
        std::sort(runs.begin(), runs.end(),
                  [&](const Usage& a, const Usage& b) { return a.*member < b.*member; });
        return runs[runs.size() / 2].*member;
    };
    return {middle(&Usage::peakMiB), middle(&Usage::cpuMs), middle(&Usage::wallMs)};
}

/// Runs the children of `sides` on the cores of `cores`, one after the other, in turns.
std::map<std::string, Usage> measure(const std::map<std::string, std::vector<std::string>>& sides,
                                     const cpu_set_t& cores, int repetitions) {
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    sched_setaffinity(0, sizeof cores, &cores); // the children inherit it
    std::map<std::string, std::vector<Usage>> runs;
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        for (const auto& [side, arguments] : sides)
            runs[side].push_back(runChild(arguments));
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
    std::map<std::string, Usage> medians;
    for (const auto& [side, usages] : runs)
        medians[side] = median(usages);
    return medians;
}

std::vector<int> rowsOption(const char* text) {
    std::vector<int> rows;
    for (const QString& part : QString::fromLatin1(text).split(u',', Qt::SkipEmptyParts))
        rows.push_back(part.toInt());
    return rows;
}

void printUsage(const char* caseName, int rows, double fileMiB, const char* cores,
                const Usage& usage) {
    std::printf("%-22s %8d %-9s %9.1f %9.1f %7.2f %10.1f %10.1f\n", caseName, rows, cores, fileMiB,
                usage.peakMiB, usage.peakMiB / fileMiB, usage.cpuMs, usage.wallMs);
}

// The goals (peak at most 3 times the file, CPU time at most 2.5 times the peer's) are judged
// at this size; below it a process's libraries are a large part of its peak.
constexpr int goalRows = 1'000'000;

int measureAll(const std::vector<int>& sizes, int repetitions, int chosenCore) {
    const std::string self = "/proc/self/exe"; // the children are this program

    QTemporaryDir folder;
    cpu_set_t allCores;
    sched_getaffinity(0, sizeof allCores, &allCores);
    cpu_set_t oneCore;
    CPU_ZERO(&oneCore);
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &allCores) && (chosenCore < 0 || core == chosenCore)) {
            CPU_SET(core, &oneCore);
            break;
        }
    }

    std::printf("%-22s %8s %-9s %9s %9s %7s %10s %10s\n", "case", "rows", "cores", "file MiB",
                "peak MiB", "x file", "CPU ms", "wall ms");
    std::vector<std::string> verdicts;
    for (const int rows : sizes) {
        const std::string path =
            QDir(folder.path()).filePath(QStringLiteral("list%1.xml").arg(rows)).toStdString();
        runChild({self, "--write", std::to_string(rows), path});
        const double fileMiB = double(QFile(QString::fromStdString(path)).size()) / (1024 * 1024);
        const std::map<std::string, std::vector<std::string>> sides = {
            {"ours", {self, "--child", "ours", path}},
            {"peer", {self, "--child", "peer", path}},
            {"rest", {self, "--child", "rest", path}},
            {"qzrs", {QZ_QZRS_PATH, path}},
            {"qzrs read", {QZ_QZRS_PATH, "--filter", "L_ID < 0", path}}};
        for (const auto& [coresName, cores] :
             {std::pair{"all", allCores}, std::pair{"one", oneCore}}) {
            const std::map<std::string, Usage> usage = measure(sides, cores, repetitions);
            printUsage("process at rest", rows, fileMiB, coresName, usage.at("rest"));
            printUsage("load into a data set", rows, fileMiB, coresName, usage.at("ours"));
            printUsage("pugixml parse (peer)", rows, fileMiB, coresName, usage.at("peer"));
            printUsage("qzrs, printed", rows, fileMiB, coresName, usage.at("qzrs"));
            printUsage("qzrs, no row printed", rows, fileMiB, coresName, usage.at("qzrs read"));
            if (rows != goalRows)
                continue;
            const double memory = usage.at("ours").peakMiB / fileMiB;
            const double cpu = usage.at("ours").cpuMs / usage.at("peer").cpuMs;
            char verdict[200];
            std::snprintf(verdict, sizeof verdict,
                          "%8d rows, %s core(s): peak %.2f x file (<= 3: %s), CPU %.2f x peer "
                          "(<= 2.5: %s)",
                          rows, coresName, memory, memory <= 3 ? "met" : "missed", cpu,
                          cpu <= 2.5 ? "met" : "missed");
            verdicts.emplace_back(verdict);
        }
    }
    std::printf("\n");
    for (const std::string& verdict : verdicts)
        std::printf("%s\n", verdict.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0)
        return writeList(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return std::strcmp(argv[2], "ours") == 0   ? loadIntoDataSet(argv[3])
               : std::strcmp(argv[2], "rest") == 0 ? stayAtRest()
                                                   : parseWithPugixml(argv[3]);
    std::vector<int> sizes = {100'000, goalRows};
    int repetitions = 3;
    int core = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rows") == 0) {
            sizes = rowsOption(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--repetitions") == 0) {
            repetitions = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--core") == 0) {
            core = std::atoi(argv[i + 1]);
        } else {
            std::fprintf(stderr, "usage: %s [--rows N,...] [--repetitions N] [--core N]\n",
                         argv[0]);
            return 2;
        }
    }
    return measureAll(sizes, repetitions, core);
}
