/*
 * Holds the global application object and the forms' lifecycle. CreateForm makes the first form
 * the main one, runs Loaded on it and hands it to the widget set. Run, modal showing, message
 * boxes and error dialogs all call the WidgetSet given to SetWidgetSet, so it must be set before
 * Initialize or any of these. Terminate, or closing the main form, ends the loop.
 */
#include "toolkit/Forms.h"

#include "toolkit/DisplayText.h"
#include "toolkit/Exceptions.h"

namespace tk {

TApplication* Application = nullptr;

// --- form --------------------------------------------------------------------------------------

TForm::TForm(std::string name) : Control(std::move(name)) {}
TForm::~TForm() = default;

// OnCreate runs last, so its handler sees a form already laid out with its anchors recorded.
void TForm::Loaded() {
  AlignControls();
  CaptureAnchors();
  if (OnCreate) OnCreate(this);
}

void TForm::SetActiveControl(Control* control) {
  activeControl_ = control;
  Changed(Change::Focus);
}

// The result is reset first so that one left from an earlier showing does not end this one;
// showing_ tells SetModalResult and Close there is a modal loop to end.
int TForm::ShowModal() {
  modalResult_ = mrNone;
  showing_ = true;
  int result = Application->Widgets().ShowModal(*this);
  showing_ = false;
  return result;
}

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  if (showing_ && result != mrNone) Application->Widgets().EndModal(*this);
}

void TForm::Show() {
  showing_ = true;
  Application->Widgets().ShowForm(*this, true);
}

void TForm::Close() {
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  // A result set before closing is kept.
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  if (showing_) Application->Widgets().EndModal(*this);
}

// --- application -------------------------------------------------------------------------------

TApplication::TApplication() { Application = this; }

TApplication::~TApplication() {
  DestroyForms();
  if (Application == this) Application = nullptr;
}

void TApplication::SetWidgetSet(std::unique_ptr<WidgetSet> widgetSet) { widgetSet_ = std::move(widgetSet); }

void TApplication::Initialize() { widgetSet_->Initialize(); }

void TApplication::DestroyForms() {
  while (!forms_.empty()) forms_.pop_back();
  mainForm_ = nullptr;
}

void TApplication::Run() {
  if (mainForm_ && !terminated_) widgetSet_->Run(*mainForm_);
}

void TApplication::ProcessMessages() { widgetSet_->ProcessMessages(); }

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  if (mainForm_) widgetSet_->CloseMainForm(*mainForm_);
}

void TApplication::MessageBox(const std::string& text) {
  widgetSet_->MessageBox(TMsgKind::Message, DisplayText(text));
}

int TApplication::QuestionYesNo(const std::string& text) {
  return widgetSet_->QuestionYesNo(DisplayText(text));
}

std::string TApplication::InputBox(const std::string& caption, const std::string& prompt, const std::string& initial) {
  std::string text = initial;
  // The widget set writes the entry into text; on cancel that is discarded.
  if (!widgetSet_->InputBox(caption, prompt, text)) return initial;
  return text;
}

void TApplication::ShowException(const std::exception& error) {
  const auto* own = dynamic_cast<const Exception*>(&error);
  std::string text = DisplayText(own ? std::string_view(own->Text()) : error.what());
  // While an ErrorsAfterEvent guard lives, the box is queued through Later, and the text is moved
  // into the action because the caller's error may be gone by then.
  if (errorsAfterEvent_ > 0)
    widgetSet_->Later([this, text = std::move(text)] { widgetSet_->MessageBox(TMsgKind::Error, text); });
  else
    widgetSet_->MessageBox(TMsgKind::Error, text);
}

}  // namespace tk
