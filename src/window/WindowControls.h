// The settings controls of an instrument window as the control refresh sets
// them: by name, through the window's control table. Setting a control here
// is code, not a user action, so it starts no write.
#pragma once

#include <QPointer>

#include "settings/SettingsControls.h"

namespace trevio {

class PartWindow;

class WindowControls : public SettingsControlTarget {
public:
    explicit WindowControls(PartWindow& window);

    bool has(const QString& control) const override;
    void setVisible(const QString& control, bool visible) override;
    void setEnabled(const QString& control, bool enabled) override;
    void setChecked(const QString& control, bool checked) override;
    void setOption(const QString& group, int index) override;
    void setText(const QString& control, const QString& text) override;
    QString text(const QString& control) const override;
    void setMarked(const QString& control, bool marked) override;
    void fillList(const QString& control, const QStringList& entries) override;
    bool selectEntry(const QString& control, const QString& entry) override;
    std::pair<int, int> barRange(const QString& bar) const override;
    void setBarValue(const QString& bar, int value) override;
    void setTabVisible(SettingsTab tab, bool visible) override;

private:
    QPointer<PartWindow> w_;
};

}  // namespace trevio
