#pragma once
// What the viewer benchmarks put in place of a person and of the main
// window's grid: every question answered OK, and one row of 8 photos with
// ids 1..8.

#include "platform/ui.h"
#include "viewer/formimage.h"

namespace mv::bench {

struct Yes final : ui::Delegate {
    ui::Answer message(ui::Icon, const QString &, ui::Buttons) override { return ui::Answer::Ok; }
    QStringList chooseFiles(const ui::FileRequest &) override { return {}; }
    bool choosePrinter(QPrinter &) override { return false; }
};

struct Grid final : GridNavigator {
    int col = 0;
    int selectedColumn() const override { return col; }
    int selectedRow() const override { return 0; }
    int columnCount() const override { return 8; }
    int rowCount() const override { return 1; }
    void selectCell(int c, int) override { col = c; }
    int recordCount() const override { return 8; }
    qint64 idAt(int index) const override { return index + 1; }
    void runGo() override {}
    quint8 overlayFlags() const override { return 0; }
    void setOverlayFlags(quint8) override {}
};

} // namespace mv::bench
