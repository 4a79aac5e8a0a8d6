// Text windows: the objects table, creation of the window with its edit
// control and buttons, the layout, and what the window procedure does.
#include "frame/textwin.h"

#include <memory>
#include <vector>

#include "frame/framemain.h"
#include "platform/gfx/widgets.h"

namespace frame {

namespace gfx = platform::gfx;

namespace {

constexpr gfx::Rgb kLightGrey{192, 192, 192};  // class brush and edit background
constexpr std::int32_t kGap = 4;

struct Objects {
  std::vector<std::unique_ptr<TextWindow>> table;  // entered objects, creation order
  std::vector<std::unique_ptr<TextWindow>> extra;  // made beyond the tenth, not entered
};
Objects g_objects;

// WM_SIZE: the layout, when the window's object has an edit control.
void OnSize(void*, Handle window, std::int32_t, std::int32_t) {
  TextWindow* object = TextWinOf(window);
  if (object != nullptr && object->edit != 0) TextWinLayout(object);
}

// WM_DESTROY: the rectangle is kept and the handles cleared; the object stays.
void OnDestroy(void*, Handle window, const gfx::Rect& outer) {
  TextWindow* object = TextWinOf(window);
  if (object == nullptr) return;
  object->saved = outer;
  object->saved_frame = gfx::WindowFrameExtents(window);
  object->window = 0;
  object->edit = 0;
  object->tooltip = 0;
  object->shown = false;
  for (TextButton& b : object->buttons) b.window = 0;
}

// WM_COMMAND from a button: the callback of the slot whose button it is.
void OnButton(void*, Handle button) {
  TextWindow* object = TextWinOf(gfx::ControlWindow(button));
  if (object == nullptr) return;
  for (TextButton& b : object->buttons) {
    if (b.window == button && b.window != 0) {
      if (b.callback != nullptr) b.callback(object);
      return;
    }
  }
}

}  // namespace

TextWindow* TextWinCreate(Handle owner, std::string_view name, std::string_view title,
                          std::string_view icon, std::int32_t columns, std::int32_t rows,
                          std::int32_t limit) {
  auto made = std::make_unique<TextWindow>();
  TextWindow* object = made.get();
  object->owner = owner;
  object->name = std::string(name);
  object->title = std::string(title);
  object->icon = std::string(icon);
  object->columns = static_cast<std::int16_t>(columns);
  object->rows = static_cast<std::int16_t>(rows);
  object->limit = limit;
  TakePendingButtons(object);
  if (g_objects.table.size() < static_cast<std::size_t>(kMaxTextWindows)) {
    g_objects.table.push_back(std::move(made));
  } else {
    g_objects.extra.push_back(std::move(made));
  }
  TextWinMakeWindow(object);
  return object;
}

void TextWinMakeWindow(TextWindow* object) {
  if (object == nullptr || object->window != 0) return;
  gfx::WindowSpec desc;
  desc.title = object->title;
  desc.x = object->saved.left;
  desc.y = object->saved.top;
  const gfx::Rect& f = object->saved_frame;
  desc.width = std::max(object->saved.width() - f.left - f.right, 1);
  desc.height = std::max(object->saved.height() - f.top - f.bottom, 1);
  desc.background = kLightGrey;
  desc.callbacks.on_size = OnSize;
  desc.callbacks.on_destroy = OnDestroy;
  object->window = gfx::WindowCreate(desc);
  if (object->window == 0) {
    // The class and the window are made in one step here; its failure is the
    // registration's. The object stays without a window: the next append
    // tries again.
    WindowFailureBox("witextw:Could not register window!");
    return;
  }
  object->edit = gfx::TextAreaCreate(object->window, kLightGrey);
  gfx::ControlPlace(object->edit, 10, 10, 10, 10);
  object->tooltip = TooltipCreate(object->window);
  for (TextButton& b : object->buttons) {
    if (b.label.empty()) continue;
    b.window = gfx::ButtonCreate(object->window, b.label, OnButton, nullptr);
    SetButtonFont(b.window, 'V');
    if (!b.tooltip.empty()) TooltipAdd(object->tooltip, object->window, b.window, b.tooltip, false);
  }
  SetFixedFont(object->edit, 'C');
  TextWinLayout(object);
}

void TextWinLayout(TextWindow* object) {
  if (object == nullptr || object->window == 0) return;
  std::int32_t cw = 0, ch = 0;
  gfx::WindowClientSize(object->window, cw, ch);
  const TextButton* first = nullptr;
  for (const TextButton& b : object->buttons) {
    if (!b.label.empty() && first == nullptr) first = &b;
  }
  std::int32_t edit_bottom = ch;
  std::int32_t button_height = 0;
  Cell cell;
  if (first != nullptr && first->window != 0) {
    cell = CharacterCell(first->window);
    const std::int32_t h = std::max(cell.height, 1);
    const std::int32_t end = ch - 2 * kGap - (8 + cell.height);
    if (end / h > 3) {
      edit_bottom = end;
      button_height = 8 + cell.height;
    }
  }
  gfx::ControlPlace(object->edit, 0, 0, cw, edit_bottom);
  std::int32_t x = kGap;
  for (const TextButton& b : object->buttons) {
    if (b.window == 0) continue;
    gfx::ControlShow(b.window, button_height > 0);
    if (button_height == 0) continue;
    const auto width = static_cast<std::int32_t>(b.label.size()) * cell.width + 10;
    gfx::ControlPlace(b.window, x, edit_bottom + kGap, width, button_height);
    x += width + kGap;
  }
}

void TextWinSetTexts(TextWindow* object, std::string_view name, std::string_view title) {
  if (object == nullptr) return;
  if (!name.empty()) object->name = std::string(name);
  if (!title.empty()) {
    object->title = std::string(title);
    gfx::WindowSetTitle(object->window, title);
  }
}

void TextWinShowOnce(TextWindow* object) {
  if (object == nullptr || object->shown || object->window == 0) return;
  gfx::WindowShow(object->window, gfx::Show::kNormal);
  object->shown = true;
}

void TextWinSetLimitOff(TextWindow* object, std::int32_t value) {
  if (object != nullptr) object->limit_off = value;
}

void TextWinLimitOn(TextWindow* object) {
  if (object != nullptr && object->edit != 0) object->limit_on = true;
}

void TextWinClear(TextWindow* object) {
  if (object != nullptr) gfx::TextSet(object->edit, "");
}

void TextWinMinimise(TextWindow* object) {
  if (object != nullptr) gfx::WindowShow(object->window, gfx::Show::kMinimised);
}

void TextWinRestore(TextWindow* object) {
  if (object != nullptr) gfx::WindowShow(object->window, gfx::Show::kRestore);
}

void TextWinAppend(TextWindow* object, std::string_view text) {
  if (object == nullptr) return;
  const std::int32_t limit = object->limit_on && object->limit_off == 0 ? object->limit : 0;
  TextWinMakeWindow(object);
  TextWinShowOnce(object);
  EditAppend(object->edit, text, limit);
  // The frame has no loop of its own: pending redraws run now, so that a run
  // that waits on the terminal shows its text.
  gfx::Pump();
}

std::int32_t TextWinCount() { return static_cast<std::int32_t>(g_objects.table.size()); }

TextWindow* TextWinAt(std::int32_t index) {
  if (index < 0 || index >= TextWinCount()) return nullptr;
  return g_objects.table[static_cast<std::size_t>(index)].get();
}

TextWindow* TextWinOf(Handle window) {
  if (window == 0) return nullptr;
  for (const auto& object : g_objects.table) {
    if (object->window == window) return object.get();
  }
  return nullptr;
}

void ResetTextWindowsForTest() {
  g_objects.table.clear();
  g_objects.extra.clear();
}

}  // namespace frame
