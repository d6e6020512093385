/*
 * Implements the controls' geometry, state and user operations. SetBounds runs AlignControls,
 * which places aligned children, then anchored ones using the distances CaptureAnchors recorded,
 * then recurses. Placing a child calls its SetBounds, so layout cascades down the tree. Most
 * setters return early on an unchanged value and tell the peer through Changed, raising no events.
 * The User* methods do nothing while IsEnabled is false, and otherwise raise the bound events
 * through Fire or Dispatch.
 */
#include "toolkit/Controls.h"

#include <algorithm>

#include "toolkit/Forms.h"

namespace tk {

// TabOrder is the child's position among the parent's children, 0 for the first; a null parent
// only sets the link.
void Control::SetParent(Control* parent) {
  parent_ = parent;
  if (!parent) return;
  TabOrder = static_cast<int>(parent->children_.size());
  parent->children_.push_back(this);
}

// Walks to the root of the chain; the result is null when that root is not a TForm.
TForm* Control::ParentForm() const {
  const Control* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TForm*>(const_cast<Control*>(c));
}

// Equal bounds return early, with no layout and no peer update; children are laid out before this
// control's peer hears of the change.
void Control::SetBounds(int left, int top, int width, int height) {
  if (left == Left && top == Top && width == Width && height == Height) return;
  Left = left;
  Top = top;
  Width = width;
  Height = height;
  AlignControls();
  Changed(Change::Bounds);
}

// These distances are what anchoring keeps: with a client width of 300, a child at Left 200 and
// Width 80 keeps 20 to the right edge.
void Control::CaptureAnchors() {
  TRect client = ClientRect();
  for (Control* c : children_) {
    c->rightSpace_ = client.Width - (c->Left + c->Width);
    c->bottomSpace_ = client.Height - (c->Top + c->Height);
    c->CaptureAnchors();
  }
}

void Control::AlignControls() {
  TRect client = ClientRect();
  // The four edges close in as each aligned child takes its strip.
  int left = 0, top = 0, right = client.Width, bottom = client.Height;
  auto spacing = [](const Control* c, int TBorderSpacing::*side) {
    return c->BorderSpacing.Around + c->BorderSpacing.*side;
  };
  // Negative sizes become 0, and SetBounds runs only when something differs.
  auto place = [](Control* c, int l, int t, int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (c->Left != l || c->Top != t || c->Width != w || c->Height != h) c->SetBounds(l, t, w, h);
  };
  // The LCL order: top, bottom, left, right, then the client control takes what is left.
  for (TAlign pass : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
    for (Control* c : children_) {
      if (c->Align != pass || !c->visible_) continue;
      int sl = spacing(c, &TBorderSpacing::Left), st = spacing(c, &TBorderSpacing::Top);
      int sr = spacing(c, &TBorderSpacing::Right), sb = spacing(c, &TBorderSpacing::Bottom);
      switch (pass) {
        case TAlign::alTop:
          // An alTop child of Height 20 with Around 2 goes at top 2, 4 narrower than the space,
          // and top then moves down by 24.
          place(c, left + sl, top + st, right - left - sl - sr, c->Height);
          top += st + c->Height + sb;
          break;
        case TAlign::alBottom:
          place(c, left + sl, bottom - sb - c->Height, right - left - sl - sr, c->Height);
          bottom -= st + c->Height + sb;
          break;
        case TAlign::alLeft:
          place(c, left + sl, top + st, c->Width, bottom - top - st - sb);
          left += sl + c->Width + sr;
          break;
        case TAlign::alRight:
          place(c, right - sr - c->Width, top + st, c->Width, bottom - top - st - sb);
          right -= sl + c->Width + sr;
          break;
        default:
          // The alClient child fills whatever rectangle the other passes left.
          place(c, left + sl, top + st, right - left - sl - sr, bottom - top - st - sb);
          break;
      }
    }
  }
  for (Control* c : children_) {
    // A rightSpace_ below zero, as before any CaptureAnchors, means no distance is known, and the
    // child keeps its bounds.
    if (c->Align != TAlign::alNone || c->rightSpace_ < 0) continue;
    int l = c->Left, t = c->Top, w = c->Width, h = c->Height;
    // Anchored both sides, the child stretches; anchored right only, it moves: client width 400,
    // rightSpace_ 20 and Width 80 give Left 300.
    if (c->Anchors & akRight) {
      if (c->Anchors & akLeft)
        w = client.Width - c->rightSpace_ - l;
      else
        l = client.Width - c->rightSpace_ - w;
    }
    if (c->Anchors & akBottom) {
      if (c->Anchors & akTop)
        h = client.Height - c->bottomSpace_ - t;
      else
        t = client.Height - c->bottomSpace_ - h;
    }
    place(c, l, t, w, h);
  }
  // Children whose own bounds did not change still lay out theirs (a container filled after it
  // was placed).
  for (Control* c : children_)
    if (!c->children_.empty()) c->AlignControls();
}

void Control::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Changed(Change::Caption);
}

// Children keep their own enabled_, but what IsEnabled gives them changes, so every descendant's
// peer is told.
void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed(Change::Enabled);
  for (Control* c : children_) c->ParentEnabledChanged();
}

void Control::ParentEnabledChanged() {
  Changed(Change::Enabled);
  for (Control* c : children_) c->ParentEnabledChanged();
}

// One disabled ancestor is enough to make the control unreachable.
bool Control::IsEnabled() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Hidden children are skipped by alignment, so the parent lays out again to give their space to
  // the others.
  if (parent_) parent_->AlignControls();
  Changed(Change::Visible);
}

bool Control::IsVisible() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

// --- check box, check group -------------------------------------------------------------------

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed(Change::Checked);
}

void TCheckBox::UserSetChecked(bool checked) {
  // The event runs after the new state is stored, so a handler reads the new state.
  if (!IsEnabled() || checked == checked_) return;
  SetChecked(checked);
  Fire(OnChange, this);
}

void TCheckGroup::Grow() {
  // Items may grow after the flags were made; new entries start unchecked.
  checked_.resize(Items.size(), 0);
}

bool TCheckGroup::Checked(int index) const {
  // A negative index turns into a huge unsigned value and reads as unchecked.
  return static_cast<size_t>(index) < checked_.size() && checked_[static_cast<size_t>(index)];
}

void TCheckGroup::SetChecked(int index, bool checked) {
  Grow();
  // An index beyond Items is ignored.
  if (static_cast<size_t>(index) >= checked_.size()) return;
  if (Checked(index) == checked) return;
  checked_[static_cast<size_t>(index)] = checked;
  Changed(Change::Checked);
}

void TCheckGroup::UserSetChecked(int index, bool checked) {
  if (!IsEnabled() || Checked(index) == checked) return;
  SetChecked(index, checked);
  // OnItemClick carries the index, so it goes through Dispatch directly instead of Fire.
  if (OnItemClick) Dispatch([&] { OnItemClick(this, index); });
}

// --- combo box ---------------------------------------------------------------------------------

void TComboBox::AddItem(const std::string& item) {
  items_.push_back(item);
  Changed(Change::Items);
}

void TComboBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // A selection past the end of the new list is cleared; the text is kept.
  if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
  Changed(Change::Items);
}

void TComboBox::SetItemIndex(int index) {
  // An out-of-range index becomes -1, which empties the text.
  if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
  itemIndex_ = index;
  text_ = index >= 0 ? items_[static_cast<size_t>(index)] : std::string();
  Changed(Change::ItemIndex);
}

void TComboBox::SetText(const std::string& text) {
  text_ = text;
  auto it = std::find(items_.begin(), items_.end(), text);
  itemIndex_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  // In a drop-down list the text must be an item: with items A and B, SetText("C") leaves index -1
  // and an empty text.
  if (Style == TComboBoxStyle::csDropDownList && itemIndex_ < 0) text_.clear();
  Changed(Change::Text);
}

// OnChange fires even when the same item is chosen again.
void TComboBox::UserSelect(int index) {
  if (!IsEnabled()) return;
  SetItemIndex(index);
  Fire(OnChange, this);
}

void TComboBox::UserTypeText(const std::string& text) {
  if (!IsEnabled() || Style == TComboBoxStyle::csDropDownList) return;
  SetText(text);
  Fire(OnChange, this);
}

// --- progress bar, status bar, pages -------------------------------------------------------------

void TProgressBar::SetPosition(int position) {
  // The value is clamped before the comparison: 150 with Max 100 is stored as 100.
  position = std::clamp(position, Min, Max);
  if (position == position_) return;
  position_ = position;
  Changed(Change::Position);
}

void TStatusBar::SetPanelText(int index, const std::string& text) {
  // A bad index throws std::out_of_range from at.
  TStatusPanel& panel = Panels.at(static_cast<size_t>(index));
  if (panel.Text == text) return;
  panel.Text = text;
  Changed(Change::Panels);
}

// Every child counts as a page.
int TPageControl::PageCount() const {
  return static_cast<int>(Children().size());
}

TTabSheet* TPageControl::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return static_cast<TTabSheet*>(Children()[static_cast<size_t>(index)]);
}

void TPageControl::SetTabIndex(int index) {
  // An index out of range, or the page already shown, changes nothing.
  if (index < 0 || index >= PageCount() || index == tabIndex_) return;
  tabIndex_ = index;
  Changed(Change::TabIndex);
}

void TPageControl::UserSelectPage(int index) {
  if (!IsEnabled() || index < 0 || index >= PageCount() || index == tabIndex_) return;
  SetTabIndex(index);
  Fire(OnChange, this);
  Fire(OnPageChanged, this);
}

// --- spin edit, labelled edit, button -------------------------------------------------------------

void TSpinEdit::SetRange(int minValue, int maxValue) {
  min_ = minValue;
  max_ = maxValue;
  // The value is pulled into the new range, and the peer is told even if nothing changed.
  value_ = std::clamp(value_, min_, max_);
  Changed(Change::Value);  // the range and the value travel together
}

void TSpinEdit::SetValue(int value) {
  value = std::clamp(value, min_, max_);
  if (value == value_) return;
  value_ = value;
  Changed(Change::Value);
}

void TSpinEdit::UserSetValue(int value) {
  if (!IsEnabled()) return;
  // The old value decides the event: at the maximum, a further step clamps to the same value and
  // raises nothing.
  int old = value_;
  SetValue(value);
  if (value_ != old) Fire(OnChange, this);
}

void TLabeledEdit::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Changed(Change::Text);
}

void TLabeledEdit::SetMaxLength(int maxLength) {
  if (maxLength == maxLength_) return;
  maxLength_ = maxLength;
  // The limit is reported as a Text change.
  Changed(Change::Text);
}

bool TLabeledEdit::UserPressKey(char& key) {
  if (!IsEnabled()) return false;
  // The handler gets the key by reference and may replace it; setting 0 swallows it.
  if (OnKeyPress) Dispatch([&] { OnKeyPress(this, key); });
  return key != 0;
}

void TLabeledEdit::UserKeyPress(char key) {
  // The key here is whatever the handler left.
  if (!UserPressKey(key)) return;
  std::string text = text_;
  if (key == '\b') {
    // Backspace on an empty field does nothing; other control characters are dropped.
    if (text.empty()) return;
    text.pop_back();
  } else if (static_cast<unsigned char>(key) < 32) {
    return;
  } else {
    // With MaxLength 2 and text "AB", a third character is dropped.
    if (maxLength_ > 0 && static_cast<int>(text.size()) >= maxLength_) return;
    text += key;
  }
  // UserSetText raises OnChange only if the text differs.
  UserSetText(text);
}

void TLabeledEdit::UserSetText(const std::string& text) {
  if (!IsEnabled() || text == text_) return;
  SetText(text);
  Fire(OnChange, this);
}

void TBitBtn::UserClick() {
  if (!IsEnabled()) return;
  // OnClick runs first; an error it raises is shown by Dispatch, and the form is still closed or
  // given its result.
  Fire(OnClick, this);
  TForm* form = ParentForm();
  if (!form) return;
  // A close button closes the form whatever its ModalResult.
  if (Kind == TBitBtnKind::bkClose)
    form->Close();
  else if (ModalResult != mrNone)
    form->SetModalResult(ModalResult);
}

}  // namespace tk
