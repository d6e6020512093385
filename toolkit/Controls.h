// Visual controls: the base class with geometry, alignment and the parent chain, and the simple
// control kinds (label, group box, check box, check group, combo box, progress bar, status bar,
// page control, spin edit, labelled edit, arrow, buttons).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Component.h"

namespace tk {

class TForm;
class TAction;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

struct TBorderSpacing {
  int Left = 0, Top = 0, Right = 0, Bottom = 0, Around = 0;
};

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

struct TRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

class Control : public Component {
 public:
  explicit Control(std::string name = {}) : Component(std::move(name)) {}

  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }
  // Puts the control into a container (its last child). Only while a form is being built.
  void SetParent(Control* parent);
  // Where the control comes among its parent's children when Tab moves the focus; the order of
  // creation unless the form's description says otherwise.
  int TabOrder = 0;
  TForm* ParentForm() const;

  // Stored geometry, relative to the parent's client area.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  TAlign Align = TAlign::alNone;
  TBorderSpacing BorderSpacing;
  unsigned Anchors = akLeft | akTop;
  void SetBounds(int left, int top, int width, int height);
  virtual void SetHeight(int height) { SetBounds(Left, Top, Width, height); }

  // The space that children are laid out in, relative to this control's own top left.
  virtual TRect ClientRect() const { return {0, 0, Width, Height}; }
  // Lays out the children by their Align, BorderSpacing and Anchors, then their children.
  void AlignControls();
  // Records each child's distance to the right and bottom edges for its anchors; called once the
  // stored description has been applied.
  void CaptureAnchors();

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and every parent enabled: what the user can reach.
  bool IsEnabled() const;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Visible and every parent visible.
  bool IsVisible() const;

  // The control's own enabled state changed through an ancestor (peers re-read IsEnabled()).
  void ParentEnabledChanged();

 protected:
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;

 private:
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  int rightSpace_ = -1, bottomSpace_ = -1;
};

class TLabel : public Control {
 public:
  using Control::Control;
};

class TGroupBox : public Control {
 public:
  using Control::Control;
  // A frame with its caption on the top edge.
  TRect ClientRect() const override { return {2, 17, Width - 4, Height - 19}; }
};

class TCheckBox : public Control {
 public:
  using Control::Control;
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  // The user checks or unchecks it: raises OnChange when the state changed.
  void UserSetChecked(bool checked);
  TNotifyEvent OnChange;

 private:
  bool checked_ = false;
};

class TCheckGroup : public Control {
 public:
  using Control::Control;
  TRect ClientRect() const override { return {2, 17, Width - 4, Height - 19}; }
  std::vector<std::string> Items;  // set while the form is built, before its peer exists
  bool Checked(int index) const;
  void SetChecked(int index, bool checked);
  // The user checks or unchecks an item: raises OnItemClick when its state changed.
  void UserSetChecked(int index, bool checked);
  std::function<void(Component* Sender, int Index)> OnItemClick;

 private:
  std::vector<char> checked_;
  void Grow();
};

enum class TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public Control {
 public:
  using Control::Control;
  TComboBoxStyle Style = TComboBoxStyle::csDropDown;

  const std::vector<std::string>& Items() const { return items_; }
  void AddItem(const std::string& item);
  void SetItems(std::vector<std::string> items);

  int ItemIndex() const { return itemIndex_; }
  // Selects an item (-1: none); the text follows. No change event.
  void SetItemIndex(int index);
  const std::string& Text() const { return text_; }
  // Sets the text (an editable list); an item of that text becomes selected. No change event.
  void SetText(const std::string& text);

  // The user chooses an item from the list: raises OnChange.
  void UserSelect(int index);
  // The user types into an editable list: raises OnChange.
  void UserTypeText(const std::string& text);
  TNotifyEvent OnChange;

 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
  std::string text_;
};

class TProgressBar : public Control {
 public:
  using Control::Control;
  int Min = 0, Max = 100, Step = 1;
  bool Smooth = false;
  int Position() const { return position_; }
  void SetPosition(int position);

 private:
  int position_ = 0;
};

struct TStatusPanel {
  std::string Text;
  int Width = 50;
};

class TStatusBar : public Control {
 public:
  using Control::Control;
  bool SimplePanel = false;
  std::vector<TStatusPanel> Panels;  // set while the form is built
  const std::string& PanelText(int index) const { return Panels.at(static_cast<size_t>(index)).Text; }
  void SetPanelText(int index, const std::string& text);
};

class TTabSheet : public Control {
 public:
  using Control::Control;
};

class TPageControl : public Control {
 public:
  using Control::Control;
  // The tabs take the top of the control; the pages lie below.
  TRect ClientRect() const override { return {2, 26, Width - 4, Height - 28}; }
  int PageCount() const;
  TTabSheet* Page(int index) const;
  int TabIndex() const { return tabIndex_; }
  // Shows a page. No change event.
  void SetTabIndex(int index);
  // The user clicks a tab: raises OnChange, then OnPageChanged.
  void UserSelectPage(int index);
  TNotifyEvent OnChange;
  TNotifyEvent OnPageChanged;

 private:
  int tabIndex_ = 0;
};

class TSpinEdit : public Control {
 public:
  using Control::Control;
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  void SetRange(int minValue, int maxValue);
  int Value() const { return value_; }
  // Sets the value, kept within the range. No change event.
  void SetValue(int value);
  // The user enters a value (typed or by the arrows), kept within the range: raises OnChange when
  // the value changed.
  void UserSetValue(int value);
  TNotifyEvent OnChange;

 private:
  int min_ = 0, max_ = 100, value_ = 0;
};

using TKeyPressEvent = std::function<void(Component* Sender, char& Key)>;

// A one-line edit with a label above it.
class TLabeledEdit : public Control {
 public:
  using Control::Control;
  // The label, set while the form is built, before its peer exists.
  std::string LabelCaption;
  int LabelLeft = 0, LabelTop = 0;
  int MaxLength() const { return maxLength_; }
  // At most this many characters (0: no limit).
  void SetMaxLength(int maxLength);
  // The text: what the user edited, or what the program set (which may hold any bytes, such as the
  // single byte of a character code; the widget shows such a text in a readable form).
  const std::string& Text() const { return text_; }
  // Sets the text. No change event.
  void SetText(const std::string& text);
  // The user presses a key that the field reports as a character: raises OnKeyPress, before the
  // field takes the key. False when the handler set the key to 0: the field does not take it.
  bool UserPressKey(char& key);
  // A key press and what the field does with it, for a widget set that edits nothing itself:
  // UserPressKey, then the field takes the key unless it is full or the key is 0; backspace (8)
  // removes the last character. A taken key raises OnChange.
  void UserKeyPress(char key);
  // The user's editing (typed, pasted, deleted) left this text: raises OnChange when it changed.
  void UserSetText(const std::string& text);
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnChange;

 private:
  std::string text_;
  int maxLength_ = 0;
};

enum class TArrowType { atUp, atDown, atLeft, atRight };

class TArrow : public Control {
 public:
  using Control::Control;
  TArrowType ArrowType = TArrowType::atRight;
};

// Modal results.
enum : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrClose = 11
};

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkClose };

class TBitBtn : public Control {
 public:
  using Control::Control;
  TBitBtnKind Kind = TBitBtnKind::bkCustom;
  int ModalResult = mrNone;
  bool Default = false;  // Enter in the form presses it
  bool Cancel = false;   // Escape in the form presses it
  // A button of kind bkOK is also pressed by Enter; one of kind bkCancel or bkClose by Escape.
  bool IsDefault() const { return Default || Kind == TBitBtnKind::bkOK; }
  bool IsCancel() const { return Cancel || Kind == TBitBtnKind::bkCancel || Kind == TBitBtnKind::bkClose; }
  // The user presses the button: OnClick, then the form takes its modal result (a close button
  // closes the form).
  void UserClick();
  TNotifyEvent OnClick;
};

}  // namespace tk
