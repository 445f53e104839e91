// The about box: the title line written by its opener, the copyright line
// and the maker's support contact, with e-mail and web lines that open the
// mail client and the browser.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace trevio {

class AboutBox : public QWidget {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);

    // The title line (Label1), written by the opener.
    void setTitleLine(const QString& text);
    QString titleLine() const;

    // Public procedures of every window; the box changes nothing.
    Q_INVOKABLE void subChange_Color() {}
    Q_INVOKABLE void subChange_Language() {}

    // Events.
    void Form_Load();
    void Command1_Click();
    void Label11_Click();
    void Label12_Click();

    QLabel* label(int n) const;
    QPushButton* okButton() const { return Command1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QPushButton* Command1 = nullptr;
};

}  // namespace trevio
