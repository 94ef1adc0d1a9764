#include "widget.h"
#include "widgetclassform.h"

void Widget::on_LaunchButton_clicked() { }
