#include "cli/WheelCommand.h"

#include "cli/CliWindow.h"
#include "cli/UsageError.h"
#include "wheel/WheelReport.h"
#include "window/CommandError.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tarvelo {

namespace {

const char* const WheelHelp =
    "Использование: tarvelo-cli wheel --pool ПУЛ --numbers K (--guarantee T --if M | --full)\n"
    "                         [--keys КЛЮЧИ] [--n N] [--drawn D] [--seconds С] [--seed З]\n"
    "                         [--threads П] ФАЙЛ_БИЛЕТОВ\n"
    "\n"
    "Составляет колесо из номеров пула, проверяет его гарантию перебором всех случаев,\n"
    "записывает билеты в ФАЙЛ_БИЛЕТОВ (билет в строке, номера через пробел) и отчёт\n"
    "kolesa.txt в текущую папку; текст отчёта выводится на экран.\n"
    "\n"
    "  --pool ПУЛ        номера пула: числа и диапазоны через пробел или запятую («1-12»)\n"
    "  --numbers K       номеров в билете\n"
    "  --guarantee T     гарантия: хотя бы один билет угадает не меньше T номеров...\n"
    "  --if M            ...если среди выпавших не меньше M номеров пула\n"
    "  --full            полное колесо: все комбинации номеров пула\n"
    "  --keys КЛЮЧИ      ключевые номера: стоят в каждом билете, гарантия — об остальных\n"
    "  --n N             наибольший номер игры (для вероятности условия и проверки номеров)\n"
    "  --drawn D         номеров в тираже (по умолчанию K)\n"
    "  --seconds С       время на поиск, секунд (по умолчанию 10)\n"
    "  --seed З          зерно поиска (по умолчанию 1): то же зерно и то же число потоков\n"
    "                    дают то же колесо, если поиск дошёл до цели\n"
    "  --threads П       потоков поиска (по умолчанию по числу ядер)\n"
    "\n"
    "Код завершения: 0 — колесо записано; 2 — колесо с такой гарантией за отведённое время\n"
    "не найдено (ничего не записано) или файл не записан; 64 — ошибка в командной строке\n"
    "или в задании колеса.\n";

// Numbers and ranges ("1-12") separated by blanks or commas.
std::optional<std::vector<int>> ParseNumberList(const std::string& text) {
    std::vector<int> numbers;
    size_t i = 0;
    const auto isSeparator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        const std::string word = text.substr(i, end - i);
        i = end;
        const size_t dash = word.find('-', 1);
        const auto parse = [](const std::string& digits) -> std::optional<int> {
            int value = 0;
            const auto [at, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (error != std::errc() || at != digits.data() + digits.size() || digits.empty())
                return std::nullopt;
            return value;
        };
        const std::optional<int> first = parse(word.substr(0, dash));
        const std::optional<int> last =
            dash == std::string::npos ? first : parse(word.substr(dash + 1));
        if (!first || !last || *last < *first || *last - *first > 1000)
            return std::nullopt;
        for (int n = *first; n <= *last; ++n)
            numbers.push_back(n);
    }
    return numbers;
}

// The chances of every prize tier and the expected return of the wheel's tickets beside as
// many random tickets. They need a game profile and the exact odds of a set of tickets, which
// this command does not have yet: until then the report goes without them.
std::vector<std::string> OddsLines(const WheelBuild&) {
    return {};
}

} // namespace

int RunWheelCommand(int argc, char** argv) {
    CLI::App app{"", "tarvelo-cli wheel"};
    app.formatter_fn([](const CLI::App*, const std::string&, CLI::AppFormatMode) {
        return std::string(WheelHelp);
    });
    app.set_help_flag("-h,--help");
    std::string pool;
    std::string keys;
    std::string ticketsFile;
    WheelRequest request;
    std::optional<int> t;
    std::optional<int> m;
    bool full = false;
    SearchSettings settings;
    app.add_option("--pool", pool)->required();
    app.add_option("--numbers", request.K)->required();
    app.add_option("--guarantee", t);
    app.add_option("--if", m);
    app.add_flag("--full", full);
    app.add_option("--keys", keys);
    app.add_option("--n", request.N)->check(CLI::Range(1, MaxGameNumber));
    app.add_option("--drawn", request.Drawn)->check(CLI::Range(1, MaxGameNumber));
    app.add_option("--seconds", settings.Seconds)->check(CLI::Range(0.0, 86400.0));
    app.add_option("--seed", settings.Seed);
    app.add_option("--threads", settings.Threads)->check(CLI::Range(1, 256));
    app.add_option("TICKETS_FILE", ticketsFile)->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << WheelHelp;
        return ExitOk;
    } catch (const CLI::ParseError& error) {
        std::cerr << UsageErrorText(error) << '\n';
        return ExitUsage;
    }
    const auto usage = [](const std::string& text) {
        std::cerr << text << '\n';
        return ExitUsage;
    };
    if (full) {
        if (t || m)
            return usage("Полное колесо задаётся без --guarantee и --if.");
        request.Kind = WheelKind::Full;
    } else {
        if (!t || !m)
            return usage("Укажите гарантию: --guarantee T --if M (или --full).");
        request.T = *t;
        request.M = *m;
    }
    const std::optional<std::vector<int>> poolNumbers = ParseNumberList(pool);
    if (!poolNumbers || poolNumbers->empty())
        return usage("Не удаётся прочитать пул: ожидаются номера и диапазоны, например «1-12» "
                     "или «3, 8, 15-20».");
    request.Pool = *poolNumbers;
    const std::optional<std::vector<int>> keyNumbers = ParseNumberList(keys);
    if (!keyNumbers)
        return usage("Не удаётся прочитать ключевые номера: ожидаются номера через пробел.");
    request.Keys = *keyNumbers;
    if (request.Drawn > 0 && request.N > 0 && request.Drawn > request.N)
        return usage("Номеров в тираже больше, чем в поле игры.");
    const PlanOutcome planned = PlanWheel(request);
    if (!planned.Plan)
        return usage(planned.Error);
    std::error_code same;
    if (std::filesystem::equivalent(ticketsFile, "kolesa.txt", same))
        return usage("Файл билетов не может быть отчётом kolesa.txt.");

    const WheelBuild build = BuildWheel(*planned.Plan, settings);
    const std::vector<std::string> lines = WheelReportLines(build, OddsLines(build));
    if (build.Found()) {
        try {
            WriteTicketsFile(build, ticketsFile);
            WriteWheelReport(lines);
        } catch (const CommandError& error) {
            std::cerr << error.what() << '\n';
            return ExitError;
        }
    }
    for (const std::string& line : lines)
        std::cout << line << '\n';
    std::cout.flush();
    if (!std::cout)
        return ExitError;
    return build.Found() ? ExitOk : ExitError;
}

} // namespace tarvelo
