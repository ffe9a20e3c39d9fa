#pragma once

#include <array>
#include <string_view>

namespace tarvelo {

// The reports, written by their bare names in the draws file's folder.
inline constexpr std::string_view ListingReport = "tyraji.txt";
inline constexpr std::string_view CoverageReport = "fl_tyr.txt";
inline constexpr std::string_view ResultReport = "result.txt";
inline constexpr std::string_view CombinationReport = "comb.txt";
inline constexpr std::string_view SignificanceReport = "znachim.txt";
inline constexpr std::string_view WalkForwardReport = "progon.txt";
inline constexpr std::string_view RandomnessReport = "sluchai.txt";
inline constexpr std::string_view SummaryReport = "svodka.txt";
inline constexpr std::string_view TicketsReport = "bilety.txt";
inline constexpr std::string_view OddsReport = "shansy.txt";
inline constexpr std::string_view WheelReport = "kolesa.txt";
inline constexpr std::string_view HistoryRandomnessReport = "sluchai_istorii.txt";

// Every file a command writes beside the draws file. A command that writes a new report adds its
// name here: the loader refuses a draws file that is one of them, since the next command would
// replace it.
inline constexpr std::array ReportFiles{
    ListingReport,      CoverageReport,    ResultReport,     CombinationReport,
    SignificanceReport, WalkForwardReport, RandomnessReport, SummaryReport,
    TicketsReport,      OddsReport,        WheelReport,      HistoryRandomnessReport};

} // namespace tarvelo
