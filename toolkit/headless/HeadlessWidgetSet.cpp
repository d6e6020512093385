/*
 * Answers the widget set's modal calls from queues a test fills beforehand, taking each answer
 * from the front. When a queue is empty, the call is noted in Unanswered and returns a cancel-like
 * result. Messages and questions go through Record into both Transcript and History.
 */
#include "toolkit/headless/HeadlessWidgetSet.h"

#include "toolkit/Dialogs.h"

namespace tk::headless {

std::vector<std::string> HeadlessWidgetSet::Texts(TMsgKind kind) const {
  std::vector<std::string> texts;
  for (const Shown& s : Transcript)
    if (s.Kind == kind) texts.push_back(s.Text);
  return texts;
}

void HeadlessWidgetSet::ProcessMessages() {
  if (OnProcessMessages) OnProcessMessages();
}

int HeadlessWidgetSet::ShowModal(TForm& form) {
  // Clears any result left from an earlier showing, so only this action's choice counts.
  form.ResetModalResult();
  if (ModalActions.empty()) {
    Unanswered.push_back("ShowModal " + form.Caption());
    return mrCancel;
  }
  auto action = std::move(ModalActions.front());
  ModalActions.pop_front();
  form.SetShowing(true);
  action(form);
  form.SetShowing(false);
  // A form the action left at mrNone is reported as mrCancel.
  return form.ModalResult() == mrNone ? mrCancel : form.ModalResult();
}

void HeadlessWidgetSet::Record(TMsgKind kind, std::string text) {
  // History must copy the text before Transcript moves it.
  History.push_back({kind, text});
  Transcript.push_back({kind, std::move(text)});
}

void HeadlessWidgetSet::MessageBox(TMsgKind kind, const std::string& text) {
  Record(kind, text);
  // Runs after Record, so the callback sees the entry just added.
  if (OnMessage) OnMessage(Transcript.back());
}

int HeadlessWidgetSet::QuestionYesNo(const std::string& text) {
  Record(TMsgKind::Confirmation, text);
  if (Answers.empty()) {
    Unanswered.push_back("Question " + text);
    // An unscripted question returns mrNone, which is neither yes nor no.
    return mrNone;
  }
  int answer = Answers.front();
  Answers.pop_front();
  return answer;
}

bool HeadlessWidgetSet::InputBox(const std::string& caption, const std::string& prompt, std::string& text) {
  Record(TMsgKind::Confirmation, caption + ": " + prompt);
  if (Inputs.empty()) {
    Unanswered.push_back("InputBox " + prompt);
    return false;
  }
  auto answer = Inputs.front();
  Inputs.pop_front();
  if (!answer) return false;
  text = *answer;
  return true;
}

bool HeadlessWidgetSet::ExecuteFileDialog(TOpenDialog& dialog) {
  // Recorded before the script is checked, so unanswered dialogs are still listed.
  FileDialogs.push_back({dialog.IsSaveDialog(), dialog.FileName, dialog.Filter, dialog.DefaultExt, dialog.Options});
  if (FileNames.empty()) {
    Unanswered.push_back("FileDialog");
    return false;
  }
  auto answer = FileNames.front();
  FileNames.pop_front();
  if (!answer) return false;
  dialog.FileName = ApplyDefaultExt(*answer, dialog.DefaultExt);
  return true;
}

}  // namespace tk::headless
