// The GTK+ 2 widget set.
#pragma once
#include <functional>
#include <memory>

#include "toolkit/Forms.h"

typedef struct _GtkWidget GtkWidget;

namespace tk::gtk2 {
// The widget set; it starts GTK (gtk_init with the program's arguments) in Initialize.
std::unique_ptr<WidgetSet> CreateWidgetSet(int* argc, char*** argv);

// The GTK widget that stands for a component once its form has been created: the GtkWindow of a
// form, the GtkDrawingArea of a grid, the GtkEntry of a labelled edit, the GtkNotebook of a page
// control, the GtkFrame of a group box or check group, the GtkMenuItem of a menu item, and the
// one widget of every other control. nullptr when it has none.
GtkWidget* WidgetOf(const Component& component);
// The cell editor (a GtkEntry) of a grid.
GtkWidget* GridEditorOf(const Component& grid);

// For tests under a virtual display: called with every modal dialog (message box, question,
// input box, file chooser) and every form shown modally, from within its modal loop, once the
// window has been shown. The hook answers as a user would (gtk_dialog_response, gtk_button_clicked,
// key events). An empty function removes it. The program itself never sets it.
using ModalHook = std::function<void(GtkWidget* window)>;
void SetModalHook(ModalHook hook);
}  // namespace tk::gtk2
