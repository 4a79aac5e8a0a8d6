// State of the command line interface (CLICOM, CLISTA), its initialisation,
// the text case option and the interface's own plain message lines.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>


namespace cli {

inline constexpr std::int32_t kLineLength = 512;      // command, logged and parameter line
inline constexpr std::int32_t kDefaultTextLength = 256;
inline constexpr std::int32_t kJournalLines = 5;      // buffered journal message lines
inline constexpr std::int32_t kJournalLineLength = 80;
inline constexpr std::int32_t kHelpTopicMax = 20;
inline constexpr std::int32_t kHelpTopicLength = 60;

// The state record of the interface. Texts are blank-padded; positions are
// 1-based (position p is element p-1 of the array).
struct CliCommon {
  std::array<char, 72> message{};                   // scratch line for own messages
  std::array<char, kDefaultTextLength> deftxt{};    // current question's default, "?" for none
  char dollar_key = '$';                            // aborts a newly read line
  std::array<char, 2> abort_key{'.', '.'};          // a parameter starting with it aborts
  char defaults_key = ';';                          // accept as many defaults as possible
  char separator = ' ';                             // separator that ended the last parameter
  std::array<char, kLineLength> line{};             // the command line being read
  std::array<char, kLineLength> logged{};           // the command's answers in full form
  std::array<char, kLineLength> param{};            // current parameter, apostrophes removed
  std::array<std::array<char, kJournalLineLength>, kJournalLines> journal_lines{};
  std::int32_t journal_open = 0;                    // both journal flags must be non-zero
  std::int32_t journal_on = 0;
  std::int32_t integer_mode = 0;                    // 1: next NXTALT admits an integer
  std::int32_t default_on = 1;                      // 1: next question offers a default
  std::int32_t termination_tested = 1;              // set by TRMNAT, cleared by GETPAR
  std::int32_t command_alive = 1;                   // 0 once the command is terminated
  std::int32_t parameter_read = 0;                  // set by GETPAR, cleared by NEWTRY
  std::int32_t echo_unit = 6;                       // unit for prompts
  std::int32_t command_unit = 5;                    // unit of terminal input
  std::int32_t journal_unit = -1;                   // -1: no journal
  std::int32_t current_unit = 5;                    // unit the next line is read from
  std::int32_t max_tries = 3;                       // tries per question
  float largest_integer = 2147483647.0f;            // bound for integer answers
  std::int32_t lines_left = -1;                     // <0 terminal, else command input file
  std::int32_t line_state = 2;                      // 2: next GETPAR reads a new line
  std::int32_t integer_value = 0;                   // integer given in place of an alternative
  std::int32_t read_pos = 513;                      // last position taken; >512 line used up
  std::int32_t param_start = 0;                     // logged-line position where the parameter begins
  std::int32_t logged_end = -1;                     // logged line complete up to here; -1 nothing
  std::int32_t log_pos = 0;                         // last position written in the logged line
  std::int32_t param_len = 0;                       // characters in the parameter text
  std::int32_t journal_count = 0;                   // buffered journal lines
  std::int32_t journal_max = kJournalLines;
  std::int32_t abort_request = 0;                   // pending abort request
};

// The small second block: case handling, HELP topics and the echo switch.
struct CliStatus {
  std::int32_t case_next = 1;                       // 1 UPPER, 2 INPUT: case of the next line
  std::int32_t case_saved = 1;                      // the case option
  std::int32_t help_count = 0;                      // number of HELP topics installed
  std::array<std::array<char, kHelpTopicLength>, kHelpTopicMax> help_topics{};
  std::int32_t echo = 1;                            // 1: prompts are written on the echo unit
};

// Accessors of the shared blocks (one static instance each).
CliCommon& CLICOM();
CliStatus& CLISTA();

// Initialises the state: MAXTRY tries per question, MAXINT the largest integer
// answer, KUNIT the terminal's unit, KECHO the prompt unit. Installs the HELP
// topics and sets the message module's journal hook. The program passes 3,
// 2147483647, 5 and 6.
void INICMD(std::int32_t maxtry, std::int32_t maxint, std::int32_t kunit, std::int32_t kecho);

// Sets the text case option: "UPPER" or "INPUT" (first 8 characters, any case).
// Any other option stops the program through SYSERR("TXTCAS").
void TXTCAS(std::string_view option);

// Prints one plain line to the message window and the print file (no journal copy).
void CLIMSG(std::string_view text);

}  // namespace cli
