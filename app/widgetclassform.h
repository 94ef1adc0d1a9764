// SPDX-License-Identifier: MIT
#ifndef QUORVANE_WIDGETCLASSFORM_H
#define QUORVANE_WIDGETCLASSFORM_H

#include "ui_widget.h"

// The form record through which the program reaches the window's children.
class WidgetClassForm : public Ui_WidgetClass
{ };

#endif
