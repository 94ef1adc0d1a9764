// SPDX-License-Identifier: MIT
#include "widget.h"
#include "widgetclassform.h"

#include <QMessageBox>

Widget::Widget(QWidget *parent)
    : QWidget(parent)
    , ui(new WidgetClassForm)
    , gameDir(QString())
{
    ui->setupUi(this);
    // Downloaded campaigns dropped on the window are installed.
    setAcceptDrops(true);
    locateGameFolder();
    loadCampaigns();
    ui->NormalRadioButton->setChecked(true);
    ui->RandomRadioButton->setChecked(true);
    ui->LaunchButton->setEnabled(false);
    tabToCheckedOptions();
    followCurrentRow();
    followGamepads();
}

Widget::~Widget()
{
    delete ui;
}

// Every message of the program is this box: modal, critical, one OK and no
// default button; which button closed it does not matter.
void Widget::showError(const QString &text)
{
    QMessageBox::critical(this, tr("Error"), text, QMessageBox::Ok, QMessageBox::NoButton);
}
