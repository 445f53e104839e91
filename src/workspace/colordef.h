// The colour and print settings dialog: choosing the current colour scheme,
// creating, deleting and editing user schemes, and the print options. Every
// change takes effect in memory at once; the settings file keeps it.
#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace trevio {

class ColorDef : public QWidget {
    Q_OBJECT

public:
    explicit ColorDef(QWidget* parent = nullptr);

    // Public procedures.
    Q_INVOKABLE void subChange_Language();
    Q_INVOKABLE void subChange_Color();
    void subViewPrnIcons();

    // Events.
    void Form_Load();
    void Form_Click();
    void Combo1_Click();
    void btNew_Click();
    void btDelete_Click();
    void Command_Click(int number);  // Command1..Command28
    void opPrnOri_Click(int index);
    void ckPrnSett_Click();
    void ckPrnNotes_Click();
    void ckPrnTwoPages_Click();

    // Colour slot and screen (true) or printer side of a colour button.
    static int slotOfButton(int number, bool* screen);

    // The lines of the hidden scheme print-out.
    static QStringList fncSchemePrintLines();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fillCombo();
    void showTwoPagesState();
    void printScheme();

    QComboBox* Combo1 = nullptr;
    QPushButton* btNew = nullptr;
    QPushButton* btDelete = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QPushButton* Command[29] = {};
    QLabel* Label[29] = {};
    QRadioButton* opPrnOri[2] = {};
    QCheckBox* ckPrnSett = nullptr;
    QCheckBox* ckPrnNotes = nullptr;
    QCheckBox* ckPrnTwoPages = nullptr;
    QLabel* imPotrait = nullptr;
    QLabel* imPotraitSett = nullptr;
    QLabel* imLandscape = nullptr;
    QLabel* imLandscapeSett = nullptr;
    QLabel* imSettings = nullptr;
};

}  // namespace trevio
