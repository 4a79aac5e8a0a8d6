// The graphics kernel's static state: one block shared by the kernel's own
// files (the error block, the device table, the window and transformation,
// the move/draw pipeline, the device-open options), and the driver interface
// block shared with the drivers. KRNINI gives every word its starting value.
#pragma once

#include <array>
#include <cstdint>

namespace quib {

// Error block: seven words printed by the short error form, then three
// control words.
struct ErrorBlock {
  std::int32_t number = 0;      // code / 10; 0 after every entry check
  std::int32_t routine = 0;     // routine number of the running entry routine
  std::int32_t argument = 0;    // position of the argument being checked
  std::int32_t severity = 0;    // code mod 10
  std::int32_t call = 0;        // entry checks since initialisation
  std::int32_t value = 0;       // value handed to the error routine
  std::int32_t version = 9408;  // kernel version
  std::int32_t copy_unit = 0;   // unit to which the long print also writes; 0 none
  std::int32_t print_mode = 0;  // 0 short form, 1 long form
  std::int32_t error_unit = 12; // unit of the user-supplied error-message file
};

inline constexpr int kDeviceEntries = 4;
inline constexpr int kSlots = 64;
inline constexpr int kStackLevels = 10;

struct KernelState {
  std::int32_t initialised = 0;          // 1 after the first entry check
  bool shutting_down = false;            // the fatal shutdown is running
  ErrorBlock err;
  std::int32_t user_error_file = 0;      // 1 = read messages from the user's file
  std::array<char, 80> error_file_name{};

  // Device table.
  std::array<std::int32_t, kDeviceEntries> entry_slot{};  // slot per entry; 0 free
  std::int32_t cur_slot = 0;             // slot of the current device; 0 none
  std::int32_t cur_type = -1;            // device type of the current device; -1 none
  std::int32_t cur_entry = 0;            // 1-4; 0 none
  // Per entry: class, text word, capability flags, highest pattern, highest hatch.
  std::array<std::array<std::int32_t, 5>, kDeviceEntries> device_record{};
  std::array<std::int32_t, kDeviceEntries> device_window{};
  std::int32_t slot_count = 0;
  std::array<std::int32_t, kSlots> slot_types{};
  std::int32_t background_type = -1;     // background device type; -1 none
  std::int32_t input_type = -1;          // input device type; -1 none
  std::int32_t redraw_mode = 0;          // stays 0 in this system
  // Colour and attribute rows per entry, and the colour-code row.
  std::array<std::array<std::int32_t, 16>, kDeviceEntries> attribute_rows{};
  std::array<std::array<std::int32_t, 8>, kDeviceEntries> colour_codes{};

  // Segments and picture storage.
  std::int32_t open_segment = 0;         // number of the open segment; 0 none
  std::int32_t no_segment_flag = -1;     // -1, 0 while open, 1 once 008 was reported
  std::int32_t name_depth = 0;
  std::int32_t pending_name = 0;
  std::int32_t memory_mode = 0;          // 0 none, 1 static, 2 dynamic
  std::int32_t storage_mode = 0;         // 0 not storing, 1 memory, 2 library
  std::int32_t chain_head = 0;           // first picture buffer; 0 empty
  std::int32_t library_open = 0;

  // Current transformation and its stack.
  std::array<float, 16> matrix{};        // column by column
  std::int32_t transform_active = 0;
  std::int32_t concat_order = 0;
  std::int32_t stack_depth = 0;
  std::array<std::array<float, 16>, kStackLevels> stack_matrix{};
  std::array<std::int32_t, kStackLevels> stack_active{};
  std::int32_t stack_bits = 0;           // concatenation-order flag per level, newest in bit 0
  std::array<float, 16> inverse{};       // kept by WINUSR mode 1
  bool have_inverse = false;

  // Window and viewport.
  std::int32_t window_dims = 0;
  std::array<float, 6> window_limits{};  // x low, x high, y low, y high, z low, z high
  std::array<float, 6> window_sc{};      // x size, x centre, y size, y centre, z size, z centre
  std::int32_t viewport_dims = 0;
  std::array<float, 6> viewport_sc{};

  // Move/draw pipeline.
  std::int32_t clipping = 0;
  std::int32_t pending_move = 0;
  std::int32_t line_type = 1;
  std::array<float, 3> user_point{};     // current user point
  std::array<float, 4> previous{};       // last transformed point, homogeneous
  // The point in transit.
  std::array<float, 4> point{};          // x, y, z, w
  std::int32_t pen = 0;
  std::int32_t kind = 0;
  std::int32_t two_dimensional = 0;
  std::int32_t clip_result = 0;
  std::array<float, 3> start{};
  std::array<float, 3> end{};
  // Polygon clipper words read by PLNOUT and PLNINT.
  std::int32_t clip_plane = 1;
  std::array<std::array<float, 4>, 6> plane_point{};

  // Colour, line styles, text.
  std::int32_t colour_index = 1;
  std::int32_t ls_enable = 0;
  std::int32_t ls_active = 0;
  float ls_min_distance = 1.0e-6f;
  std::int32_t escape_char = 42;
  std::array<float, 2> csizes{};
  std::array<float, 2> csizel{};
  std::int32_t csize_set = 0;            // 1 once a character size was set explicitly
  float cshear = 0.0f;
  std::int32_t sofcha = 1;
  std::int32_t clang = 2;
  std::int32_t cfont = 0;

  // Device-open options, consumed by NITDEV.
  std::array<std::int32_t, 20> int_options{};
  std::array<float, 20> real_options{};
  std::array<std::array<char, 40>, 10> text_options{};
  std::array<std::int32_t, 10> text_lengths{};

  std::int32_t hook_flag = 0;            // the empty output hooks are called while set
  std::int32_t input_first_use = 0;      // first-use flag of the graphic input

  // Pick pseudo-device flags.
  std::int32_t pick_pass_through = 1;
  std::int32_t pick_store1 = 0;
  std::int32_t pick_store2 = 0;
  std::int32_t pick_escape_flag = 0;
};

KernelState& K();

// Driver interface block: 145 words, numbered from 1. Words hold integers or
// the bits of 32-bit floats.
class InterfaceBlock {
 public:
  std::int32_t& operator()(int i) { return words_[i - 1]; }
  float Float(int i) const;
  void SetFloat(int i, float f);
  void Clear() { words_.fill(0); }

 private:
  std::array<std::int32_t, 145> words_{};
};

InterfaceBlock& IFB();

// Word numbers of the interface block.
inline constexpr int kStatus = 1;        // driver status after function 2
inline constexpr int kWordCount = 2;     // words of the instruction block
inline constexpr int kInstruction = 3;   // instruction word, then its parameters
inline constexpr int kAnswer = 83;       // first of 40 answer words
inline constexpr int kEscapeWord = 129;  // 256 * class + code
inline constexpr int kEscapeArg = 130;   // escape argument 1 (the escape status); k at 129 + k

}  // namespace quib
