// Times whole processes side by side: every round runs each command line once, in turn, so that
// the load of a shared machine falls on all of them alike. Prints the median wall time of each
// and its ratio to the first command's median, then the same for the CPU time the process used
// (user and system, from wait4), which a loaded machine's waiting for a core does not inflate,
// and the median of its page faults.
//
//   tarvelo_spawn_bench ROUNDS CMD1 [ARGS...] -- CMD2 [ARGS...] [-- ...]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

struct RunCost {
    double Wall = 0; // microseconds
    double Cpu = 0;  // microseconds of user and system time
    double Faults = 0;
};

double Microseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e6 + static_cast<double>(time.tv_usec);
}

// Runs one command with its standard output and error sent to /dev/null.
RunCost RunOnce(const std::vector<char*>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double start = Now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(2);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double elapsed = Now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status)) {
        std::fprintf(stderr, "%s did not exit normally\n", argv[0]);
        std::exit(2);
    }
    return {elapsed, Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime),
            static_cast<double>(usage.ru_minflt + usage.ru_majflt)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROUNDS CMD1 [ARGS...] [-- CMD2 [ARGS...] ...]\n", argv[0]);
        return 64;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<std::vector<char*>> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--")
            commands.emplace_back();
        else
            commands.back().push_back(argv[i]);
    }
    for (auto& command : commands) {
        if (command.empty()) {
            std::fprintf(stderr, "empty command line\n");
            return 64;
        }
        command.push_back(nullptr);
    }
    // Warm the page cache and the dynamic loader's files first.
    for (const auto& command : commands)
        for (int i = 0; i < 5; ++i)
            RunOnce(command);

    std::vector<std::vector<double>> times(commands.size());
    std::vector<std::vector<double>> cpu(commands.size());
    std::vector<std::vector<double>> faults(commands.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t c = 0; c < commands.size(); ++c) {
            const RunCost cost = RunOnce(commands[c]);
            times[c].push_back(cost.Wall);
            cpu[c].push_back(cost.Cpu);
            faults[c].push_back(cost.Faults);
        }

    const double base = Quantile(times[0], 0.5);
    const double cpuBase = Quantile(cpu[0], 0.5);
    std::printf("%d interleaved rounds; wall time in microseconds\n", rounds);
    std::printf("%10s %10s %10s %10s %8s %8s %8s %7s  %s\n", "median", "min", "p25", "p75", "ratio",
                "cpu", "ratio", "faults", "command");
    for (size_t c = 0; c < commands.size(); ++c) {
        std::string line;
        for (char* const* arg = commands[c].data(); *arg != nullptr; ++arg)
            line += (line.empty() ? "" : " ") + std::string(*arg);
        const double median = Quantile(times[c], 0.5);
        const double cpuMedian = Quantile(cpu[c], 0.5);
        std::printf("%10.0f %10.0f %10.0f %10.0f %8.2f %8.0f %8.2f %7.0f  %s\n", median,
                    Quantile(times[c], 0), Quantile(times[c], 0.25), Quantile(times[c], 0.75),
                    median / base, cpuMedian, cpuMedian / cpuBase, Quantile(faults[c], 0.5),
                    line.c_str());
    }
    return 0;
}
