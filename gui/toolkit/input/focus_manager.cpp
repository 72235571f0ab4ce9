#include "gui/toolkit/input/focus_manager.h"

#include "gui/toolkit/app/gui_application.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/compositor.h"

namespace gui {

void CFocusManager::Prune() const {
  std::erase_if(entries_, [](const Entry& e) { return !e.widget; });
}

ptrdiff_t CFocusManager::IndexOf(const CWidget* widget) const {
  if (!widget) return -1;
  for (size_t i = 0; i < entries_.size(); i++)
    if (entries_[i].widget.get() == widget) return ptrdiff_t(i);
  return -1;
}

CWidget* CFocusManager::current() const { return current_.get(); }

CWidget* CFocusManager::At(size_t index) const {
  Prune();
  return index < entries_.size() ? entries_[index].widget.get() : nullptr;
}

bool CFocusManager::Held(const CWidget* widget) const {
  for (const HeldWidgets& held : held_)
    for (const CWeakPtr<CWidget>& w : held.widgets)
      if (w.get() == widget) return true;
  return false;
}

uint32_t CFocusManager::Hold(std::span<const CWeakPtr<CWidget>> widgets) {
  uint32_t hold = next_hold_++;
  held_.push_back({hold, {widgets.begin(), widgets.end()}});
  for (const CWeakPtr<CWidget>& w : widgets) {
    DropFocus(w.get());
    if (ptrdiff_t i = IndexOf(w.get()); i >= 0) entries_.erase(entries_.begin() + i);
  }
  return hold;
}

void CFocusManager::Release(uint32_t hold) {
  std::erase_if(held_, [hold](const HeldWidgets& held) { return held.hold == hold; });
}

void CFocusManager::Add(CWidget* widget, FocusState state) {
  if (!widget || Held(widget)) return;
  ptrdiff_t i = IndexOf(widget);
  if (i >= 0)
    entries_[size_t(i)].state = state;
  else
    entries_.push_back({widget, state});
}

void CFocusManager::FocusFirst() {
  Prune();
  for (size_t i = 0; i < entries_.size(); i++) {
    if (!Usable(i)) continue;
    SetFocus(entries_[i].widget.get());
    return;
  }
}

void CFocusManager::SetFocus(CWidget* widget) {
  ptrdiff_t i = IndexOf(widget);
  if (i < 0 || entries_[size_t(i)].state != FocusState::Enabled) return;
  CRefPtr<CWidget> target(widget);
  if (CRefPtr<CWidget> old = current_.Lock()) {
    current_ = nullptr;
    old->FocusOut();
  }
  current_ = widget;
  target->FocusIn();
}

void CFocusManager::DropFocus(CWidget* widget) {
  if (!widget || current_.get() != widget) return;
  CRefPtr<CWidget> hold(widget);
  current_ = nullptr;
  hold->FocusOut();
}

void CFocusManager::Clear() {
  CRefPtr<CWidget> old = current_.Lock();
  current_ = nullptr;
  entries_.clear();
  if (old && !context_.application().quitting()) old->FocusOut();
}

void CFocusManager::InsertAfter(CWidget* anchor, std::span<CWidget* const> widgets) {
  ptrdiff_t at = IndexOf(anchor);
  if (widgets.empty() || at < 0) return;
  std::vector<Entry> added;
  for (CWidget* w : widgets)
    if (w && IndexOf(w) < 0) added.push_back({w, FocusState::Enabled});
  entries_.insert(entries_.begin() + at + 1, added.begin(), added.end());
}

void CFocusManager::RemoveAfter(CWidget* anchor, std::span<CWidget* const> widgets) {
  if (widgets.empty() || IndexOf(anchor) < 0 || !widgets.back() || IndexOf(widgets.back()) < 0) return;
  ptrdiff_t at = IndexOf(anchor), last = IndexOf(widgets.back());
  if (last <= at) return;
  for (ptrdiff_t i = at + 1; i <= last; i++)
    if (entries_[size_t(i)].widget.get() == current_.get()) current_ = nullptr;
  entries_.erase(entries_.begin() + at + 1, entries_.begin() + last + 1);
}

void CFocusManager::Reorder(std::span<CWidget* const> widgets) {
  // The given widgets keep the places they occupy together, in the order given; nulls and unknown widgets
  // are skipped and no other entry moves.
  std::vector<size_t> places;
  std::vector<Entry> moved;
  for (CWidget* w : widgets) {
    ptrdiff_t i = IndexOf(w);
    if (i < 0) continue;
    places.push_back(size_t(i));
    moved.push_back(entries_[size_t(i)]);
  }
  std::sort(places.begin(), places.end());
  for (size_t k = 0; k < places.size(); k++) entries_[places[k]] = moved[k];
}

CWidget* CFocusManager::Find(Navigate code) const {
  Prune();
  if (entries_.empty()) return nullptr;
  ptrdiff_t cur = IndexOf(current_.get());
  ptrdiff_t n = ptrdiff_t(entries_.size());
  switch (code) {
    case Navigate::Previous:
      for (ptrdiff_t i = cur - 1; cur >= 0 && i >= 0; i--)
        if (Usable(size_t(i))) return entries_[size_t(i)].widget.get();
      return nullptr;
    case Navigate::Next:
      for (ptrdiff_t i = cur + 1; cur >= 0 && i < n; i++)
        if (Usable(size_t(i))) return entries_[size_t(i)].widget.get();
      return nullptr;
    case Navigate::Oldest:
      return entries_.front().widget.get();
    case Navigate::Newest:
      return entries_.back().widget.get();
    case Navigate::NewestEnabled:
      for (ptrdiff_t i = n - 1; i >= 0; i--)
        if (Usable(size_t(i))) return entries_[size_t(i)].widget.get();
      return nullptr;
    case Navigate::OldestEnabled:
      for (ptrdiff_t i = 0; i < n; i++)
        if (Usable(size_t(i))) return entries_[size_t(i)].widget.get();
      return nullptr;
    case Navigate::Current:
      return current_.get();
  }
  return nullptr;
}

void CFocusManager::OnAction(ActionCode action) {
  CRefPtr<CWidget> focused = current_.Lock();
  if (!focused) {
    if (CRefPtr<CWidget> target(context_.compositor().DefaultKeyTarget()); target) target->Key(action);
    return;
  }
  CRefPtr<CWidget> target = focused;
  if (focused->KeyRedirect()) {
    // Keys for this widget go to the entry after it, when there is one.
    ptrdiff_t i = IndexOf(focused.get());
    if (i >= 0 && size_t(i) + 1 < entries_.size() && entries_[size_t(i) + 1].widget)
      target = entries_[size_t(i) + 1].widget.Lock();
  }
  if (target->Key(action)) return;
  // Not handled: up the ancestors of the focused widget, each held while it is asked.
  for (CRefPtr<CWidget> w(focused->parent()); w; w = CRefPtr<CWidget>(w->parent()))
    if (w->Key(action)) return;
}

void CSavedFocusChain::Take(CFocusManager& focus, const CWidget* above) {
  if (hold_) focus.Release(hold_);
  hold_ = 0;
  chain_.clear();
  auto own = [above](const CWidget* w) { return above && w && (w == above || w->IsInside(above)); };
  for (size_t i = 0; i < focus.size(); i++)
    if (CWidget* w = focus.At(i); !own(w)) chain_.emplace_back(w);
  focus_ = own(focus.current()) ? nullptr : focus.current();
  focus.Clear();
  if (below_ == Below::Covered) hold_ = focus.Hold(chain_);
}

void CSavedFocusChain::GiveBack(CFocusManager& focus) {
  if (hold_) focus.Release(hold_);
  hold_ = 0;
  focus.Clear();
  for (auto& widget : chain_)
    if (widget) focus.Add(widget.get(), widget->enabled() ? FocusState::Enabled : FocusState::Disabled);
  if (focus_) focus.SetFocus(focus_.get());
  chain_.clear();
}

}  // namespace gui
