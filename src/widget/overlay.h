#pragma once
// Shared look of the dialogs drawn as an overlay over their owner's window:
// the darkening fill, the program's font and the message panel's layout.

#include <QFont>
#include <QList>

class QBoxLayout;
class QDialog;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// "Microsoft YaHei UI" at normal weight, `designPixels` at 96 dpi times the
// UI scale factor, cut to whole pixels.
QFont uiFont(float designPixels);

// Fills the whole of `widget` with the translucent dark overlay colour.
void paintOverlay(QWidget *widget);

// Frameless, translucent window for a dialog that covers its owner. Called
// before the dialog's form is built: changing the flags later styles every
// widget of the form once more, decoding its pictures while it is hidden.
void makeOverlayWindow(QDialog *dialog);

// The parts of a message panel: a title box above a line of text and a
// centred row of buttons.
struct MessagePanel
{
    QWidget *panel;
    QLayout *topLayout;
    QLabel *title;
    QLayout *bottomLayout;
    QLabel *tip;
    QBoxLayout *buttonRow;
    QList<QPushButton *> buttons;
};

// Sizes, margins, fonts and button styles of a message panel at the current
// UI scale.
void styleMessagePanel(const MessagePanel &parts);
