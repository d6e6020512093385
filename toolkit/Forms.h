// Forms and the application object.
#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Controls.h"

namespace tk {

class TMainMenu;
class WidgetSet;

enum class TFormBorderStyle { bsSizeable, bsSingle, bsDialog };
enum class TPosition { poDesigned, poScreenCenter, poMainFormCenter };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

// A form. Its Width and Height are those of its client area (below the menu bar).
class TForm : public Control {
 public:
  explicit TForm(std::string name = {});
  ~TForm() override;

  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
  unsigned BorderIcons = biSystemMenu | biMinimize | biMaximize;
  TPosition Position = TPosition::poDesigned;
  TMainMenu* Menu = nullptr;
  TNotifyEvent OnCreate;

  // Creates a component owned by the form.
  template <class T>
  T* Make(const std::string& name, Control* parent = nullptr) {
    auto owned = std::make_unique<T>(name);
    T* raw = owned.get();
    owned_.push_back(std::move(owned));
    if constexpr (std::is_base_of_v<Control, T>) {
      if (parent) raw->SetParent(parent);
    }
    return raw;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return owned_; }

  // Ends the building of the form: lays out its controls, records the anchors, runs OnCreate.
  void Loaded();

  Control* ActiveControl() const { return activeControl_; }
  void SetActiveControl(Control* control);

  // Shows the form modally and returns its modal result once it is closed.
  int ShowModal();
  int ModalResult() const { return modalResult_; }
  // A button with a modal result, or the program, ends the modal showing.
  void SetModalResult(int result);
  bool Showing() const { return showing_; }
  void Show();
  // Closes the form: ends its modal showing (mrCancel unless a result is set), or hides it; the
  // main form's closing ends the program's event loop.
  void Close();

  // For the widget sets.
  void SetShowing(bool showing) { showing_ = showing; }
  void ResetModalResult() { modalResult_ = mrNone; }

 private:
  std::vector<std::unique_ptr<Component>> owned_;
  Control* activeControl_ = nullptr;
  int modalResult_ = mrNone;
  bool showing_ = false;
};

// The kinds of message box.
enum class TMsgKind { Message, Error, Confirmation };

class TOpenDialog;

// What the application object asks of the widget set in use.
class WidgetSet {
 public:
  virtual ~WidgetSet() = default;
  virtual void Initialize() = 0;
  // Makes the peers of a form's components (nothing for the headless set).
  virtual void FormCreated(TForm& form) = 0;
  // Serves the user until the main form closes.
  virtual void Run(TForm& mainForm) = 0;
  virtual void ProcessMessages() = 0;
  virtual void ShowForm(TForm& form, bool show) = 0;
  // Shows a form modally until its modal result is set or it is closed.
  virtual int ShowModal(TForm& form) = 0;
  virtual void EndModal(TForm& form) = 0;
  virtual void CloseMainForm(TForm& form) = 0;
  // A message box with one OK button. Error is the default error dialog.
  virtual void MessageBox(TMsgKind kind, const std::string& text) = 0;
  // A question with the buttons Yes and No: mrYes, mrNo, or mrNone when closed without either.
  virtual int QuestionYesNo(const std::string& text) = 0;
  // The one-line input box: the text entered, or nothing when cancelled or closed.
  virtual bool InputBox(const std::string& caption, const std::string& prompt, std::string& text) = 0;
  virtual bool ExecuteFileDialog(TOpenDialog& dialog) = 0;
  // Runs an action once the event being handled is done (the headless set, which handles no
  // events, runs it at once).
  virtual void Later(std::function<void()> action) = 0;
};

class TApplication;
// The one application object.
extern TApplication* Application;

class TApplication {
 public:
  TApplication();
  ~TApplication();

  std::string Title;
  TForm* MainForm() const { return mainForm_; }

  // The widget set to use; before Initialize.
  void SetWidgetSet(std::unique_ptr<WidgetSet> widgetSet);
  WidgetSet& Widgets() { return *widgetSet_; }
  // Starts the widget set.
  void Initialize();

  // Creates a form; the first one created is the main form.
  template <class T>
  void CreateForm(T*& ref) {
    ref = new T();
    forms_.emplace_back(ref);
    if (!mainForm_) mainForm_ = ref;
    ref->Loaded();
    widgetSet_->FormCreated(*ref);
  }
  // Frees the forms, the last created first.
  void DestroyForms();

  // The event loop: shows the main form and serves the user until it is closed.
  void Run();
  void ProcessMessages();
  // True once the main form has been closed.
  bool Terminated() const { return terminated_; }
  // Ends the program as closing the main form does ("Salir"): what a widget set calls when the
  // program is told to end from outside. Once more changes nothing.
  void Terminate();

  void MessageBox(const std::string& text);
  int QuestionYesNo(const std::string& text);
  // The initial text comes back when the box is cancelled or closed.
  std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& initial);
  // The default error dialog for an error that ended an event handler.
  void ShowException(const std::exception& error);
  // While one lives, that dialog waits until the event being handled is done: a handler that runs
  // inside the widget set's own handling of a change of focus must let it finish first.
  class ErrorsAfterEvent {
   public:
    ErrorsAfterEvent() : app_(Application) {
      if (app_) ++app_->errorsAfterEvent_;
    }
    ~ErrorsAfterEvent() {
      if (app_) --app_->errorsAfterEvent_;
    }
    ErrorsAfterEvent(const ErrorsAfterEvent&) = delete;
    ErrorsAfterEvent& operator=(const ErrorsAfterEvent&) = delete;

   private:
    TApplication* app_;
  };

 private:
  std::unique_ptr<WidgetSet> widgetSet_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  int errorsAfterEvent_ = 0;
};

}  // namespace tk
