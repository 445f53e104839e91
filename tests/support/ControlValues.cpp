/*
 * Writes a table of control names and texts into an instrument window, and later checks such a
 * table against what the controls hold. Both directions look a control up by name and then branch
 * on its Qt type, so a new kind of control needs a branch in each. The check reads quantities as
 * numbers, in time or voltage units according to the control's name.
 */
#include "support/ControlValues.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "core/Global.h"
#include "core/ValueText.h"
#include "window/InstrumentWindow.h"

namespace trevio::test {

namespace {

// The prefix covers a whole family, such as cbTimeDivA; the other names must match exactly. A name
// not matched here has its numbers read by the voltage parser in sameNumber.
bool isTimeControl(const QByteArray& name) {
    return name.startsWith("cbTimeDiv") || name == "cbZoomScale" || name == "txtTriggerDelay" ||
           name == "txtZoomPos";
}

}  // namespace

void setControl(InstrumentWindow& w, const char* name, const QString& value) {
    QWidget* ctl = w.control(QString::fromLatin1(name));
    ASSERT_NE(ctl, nullptr) << name;
    if (auto* cb = qobject_cast<QComboBox*>(ctl)) {
        cb->clear();
        cb->addItem(value);
        cb->setCurrentIndex(0);
    } else if (auto* t = qobject_cast<QLineEdit*>(ctl)) {
        t->setText(value);
    } else if (auto* box = qobject_cast<QCheckBox*>(ctl)) {
        box->setChecked(value == QLatin1String("1"));
    } else if (auto* o = qobject_cast<QRadioButton*>(ctl)) {
        // The value is not read: listing an option is what chooses it, and expectControlsShow
        // likewise expects it chosen.
        o->setChecked(true);
    } else if (auto* sb = qobject_cast<QScrollBar*>(ctl)) {
        // Set as during an instrument action: the bar sends nothing alone.
        const bool busy = g().boCommBusy;
        g().boCommBusy = true;
        sb->setValue(value.toInt());
        // The earlier flag goes back, not a plain false, so a caller already inside an instrument
        // action stays busy.
        g().boCommBusy = busy;
    } else {
        FAIL() << name;
    }
}

void setControls(InstrumentWindow& w, std::span<const Setting> settings) {
    for (const Setting& s : settings) setControl(w, s.control, QString::fromLatin1(s.value));
}

void expectControlsShow(const InstrumentWindow& w, std::span<const Setting> settings,
                        std::span<const Shown> special) {
    for (const Setting& st : settings) {
        const QByteArray name(st.control);
        SCOPED_TRACE(st.control);
        QString value = QString::fromLatin1(st.value);
        auto k = std::find_if(special.begin(), special.end(), [&](const Shown& x) { return name == x.control; });
        if (k != special.end()) {
            // Skipped ahead of the lookup, so a control left out this way need not exist in the
            // window.
            if (!k->value) continue;
            value = QString::fromLatin1(k->value);
        }
        QWidget* ctl = w.control(QString::fromLatin1(st.control));
        ASSERT_NE(ctl, nullptr);
        auto sameNumber = [&](const QString& shown) {
            const double want = isTimeControl(name) ? fncTimeTextToDouble(value) : fncVoltTextToDouble(value);
            const double got = isTimeControl(name) ? fncTimeTextToDouble(shown) : fncVoltTextToDouble(shown);
            // The tolerance scales with the wanted value: 0.5 allows a difference of 5e-10, and 0
            // allows none.
            EXPECT_NEAR(got, want, std::abs(want) * 1e-9) << shown.toStdString() << " for " << st.value;
        };
        if (auto* cb = qobject_cast<QComboBox*>(ctl)) {
            ASSERT_GE(cb->currentIndex(), 0);
            // Equal text passes without parsing, so entries that are no numbers can be checked
            // too.
            if (cb->currentText().compare(value, Qt::CaseInsensitive) != 0) sameNumber(cb->currentText());
        } else if (auto* t = qobject_cast<QLineEdit*>(ctl)) {
            if (name.startsWith("txtMathExpr")) EXPECT_EQ(t->text(), value);
            else sameNumber(t->text());
        } else if (auto* box = qobject_cast<QCheckBox*>(ctl)) {
            EXPECT_EQ(box->isChecked(), value == QLatin1String("1"));
        } else if (auto* o = qobject_cast<QRadioButton*>(ctl)) {
            EXPECT_TRUE(o->isChecked());
        } else if (auto* sb = qobject_cast<QScrollBar*>(ctl)) {
            EXPECT_EQ(sb->value(), value.toInt());
        }
    }
}

}  // namespace trevio::test
