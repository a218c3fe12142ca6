// Every command a user finds in the main window's menus and tool bar and in
// the viewer's command bar, with its caption, shortcut and hint, read from
// the running program in the order a user meets them.

#include "tests/support/wired_program.h"
#include "viewer/formimage.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

using namespace mv;

namespace {

// One expected row of the table. The fields point at string literals, so the table needs no
// storage of its own. Because `toggle` defaults to false, most rows give only four values.
struct Command {
    const char *where;   // "menu/submenu", or a window's tool bar
    const char *caption; // the menu item's caption; empty for tool buttons
    const char *hint;    // the command's own caption, shown as the tool tip
    const char *key;     // portable text of the shortcut
    bool toggle = false; // a check button or check item
};

// Both the expected rows and the rows read from the program pass through this one formatter, so
// the test compares plain strings. The shortcut is written as PortableText, so Ctrl+Q reads the
// same on every platform. An empty sequence gives an empty fourth field, and " | toggle" is added
// only for checkable commands.
std::string row(const QString &where, const QString &caption, const QString &hint, const QKeySequence &key, bool toggle)
{
    return QStringLiteral("%1 | %2 | %3 | %4%5")
        .arg(where, caption, hint, key.toString(QKeySequence::PortableText), toggle ? QStringLiteral(" | toggle") : QString())
        .toStdString();
}

// Walks a menu's actions in order and recurses into submenus, joining their captions with '/'. For
// example, the Picture size submenu under Service yields rows whose place is "Service/Picture
// size". A separator becomes a "-" row with empty hint and key, which matches the table's "-"
// rows.
void readMenu(QMenu *menu, const QString &where, std::vector<std::string> &out)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            out.push_back(row(where, "-", {}, {}, false));
        else if (a->menu())
            readMenu(a->menu(), where + '/' + a->text(), out);
        else
            out.push_back(row(where, a->text(), a->toolTip(), a->shortcut(), a->isCheckable()));
    }
}

// A tool bar row has an empty caption. Its hint is the button's tool tip and its key comes from
// the button's default action. Any button that shows text as well as an icon fails the
// expectation, and the tool tip names that button.
void readToolBar(QToolBar *bar, const QString &where, std::vector<std::string> &out)
{
    for (QAction *a : bar->actions()) {
        if (a->isSeparator()) {
            out.push_back(row(where, "-", {}, {}, false));
            continue;
        }
        // widgetForAction gives the widget that stands for the action; widgets that are not tool
        // buttons add no row.
        auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        if (!b)
            continue; // the filter controls
        // A button with no default action gets an empty key rather than a dereference of null.
        const QAction *command = b->defaultAction();
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << b->toolTip().toStdString();
        out.push_back(row(where, {}, b->toolTip(), command ? command->shortcut() : QKeySequence(), b->isCheckable()));
    }
}

} // namespace

// Reads the menus from left to right, then the main tool bar, then the viewer's tool bar, and
// compares each row with the table in that same order.
TEST(Commands, MainWindowAndViewerShowTheirCaptionsShortcutsAndHints)
{
    // The order of rows here is the order in which they are read. Trailing "-" rows are separators
    // at the end of a tool bar.
    const Command table[] = {
        {"Operation", "New PhotoBase File", "New Media File", ""},
        {"Operation", "-", "", ""},
        {"Operation", "Import Photo to Base", "Import Foto to Base", ""},
        {"Operation", "Export Photo to File", "Export Foto to File", ""},
        {"Operation", "-", "", ""},
        {"Operation", "Go!", "Go!", "F12"},
        {"Operation", "-", "", ""},
        {"Operation", "Print", "Print", ""},
        {"Operation", "-", "", ""},
        {"Operation", "Slide Show", "Slide Show", "F9"},
        {"Operation", "-", "", ""},
        {"Operation", "Exit", "Exit", "Ctrl+Q"},
        {"Photo", "Edit", "Edit", "F4"},
        {"Photo", "Copy", "Copy Foto", "F5"},
        {"Photo", "Move ", "Move Foto ", "F6"},
        {"Photo", "Delete", "Delete Foto", "F8"},
        {"Table", "Albums", "Albums", ""},
        {"Table", "Themes", "Themes", ""},
        {"Table", "PhotoBase Files", "Media Files", ""},
        {"Service/Picture size", "Small", "Small", "", true},
        {"Service/Picture size", "Medium", "Medium", "", true},
        {"Service/Picture size", "Big", "Big", "", true},
        {"Service", "Camera Orientation", "Camera Orientation", "", true},
        {"About", "About", "About", ""},
        {"main ToolBar1", "", "Import Foto to Base", ""},
        {"main ToolBar1", "", "Edit", "F4"},
        {"main ToolBar1", "", "Delete Foto", "F8"},
        {"main ToolBar1", "", "Slide Show", "F9"},
        {"main ToolBar1", "-", "", ""},
        {"viewer ToolBar1", "", "Slide Show", ""},
        {"viewer ToolBar1", "", "Zoom (Enter)", ""},
        {"viewer ToolBar1", "", "Panel Attribute", "", true},
        {"viewer ToolBar1", "", "Show Parameter (P)", ""},
        {"viewer ToolBar1", "-", "", ""},
        {"viewer ToolBar1", "", "Rotate 90", ""},
        {"viewer ToolBar1", "", "Rotate -90", ""},
        {"viewer ToolBar1", "", "Rotation on two points", "", true},
        {"viewer ToolBar1", "-", "", ""},
        {"viewer ToolBar1", "", "Prev Photo ", "F5"},
        {"viewer ToolBar1", "", "Next Photo ", "F6"},
        {"viewer ToolBar1", "-", "", ""},
        {"viewer ToolBar1", "", "Levels (L)", ""},
        {"viewer ToolBar1", "", "Brightness, Conrast (B)", "Ctrl+B"},
        {"viewer ToolBar1", "", "Sharpen (S)", ""},
        {"viewer ToolBar1", "", "Cvetovy tone", ""},
        {"viewer ToolBar1", "", "Size Photo", "", true},
        {"viewer ToolBar1", "", "Reduction of the effect red eye", "", true},
        {"viewer ToolBar1", "", "Borders for testing parameter reduction of the noise", "", true},
        {"viewer ToolBar1", "", "Reduction level noise", ""},
        {"viewer ToolBar1", "-", "", ""},
    };
    std::vector<std::string> expected;
    // An empty key text builds an empty QKeySequence, which formats exactly like an action that
    // has no shortcut.
    for (const Command &c : table)
        expected.push_back(row(c.where, c.caption, c.hint, QKeySequence(QString::fromLatin1(c.key)), c.toggle));

    test::WiredProgram program;
    std::vector<std::string> seen;
    // A menu-bar item with a menu is walked recursively. A bare command on the bar uses its own
    // text as both its place and its caption.
    for (QAction *a : program.form().menuBar()->actions()) {
        if (a->menu())
            readMenu(a->menu(), a->text(), seen);
        else // a menu-bar item that is a command itself
            seen.push_back(row(a->text(), a->text(), a->toolTip(), a->shortcut(), a->isCheckable()));
    }
    // The tool bar is found by object name; if it is missing, the test stops here instead of
    // reporting every tool bar row as missing.
    auto *mainBar = program.form().findChild<QToolBar *>("ToolBar1");
    ASSERT_NE(mainBar, nullptr);
    readToolBar(mainBar, "main ToolBar1", seen);

    // One photo is imported so that cell 0 exists. The callback reads the viewer's tool bar once
    // the viewer shows and then closes the viewer with Escape. The double click that follows is
    // what opens the viewer.
    program.import(program.writePhotos(1));
    program.whenShown<TFormImage>([&](TFormImage &viewer) {
        readToolBar(viewer.ToolBar1, "viewer ToolBar1", seen);
        program.key(Qt::Key_Escape, Qt::NoModifier, &viewer);
    });
    program.doubleClickCell(0);
    ASSERT_TRUE(program.stepsDone());

    // The loop runs to the longer list and shows "(missing)" or "(not listed)" for the absent
    // side, so an extra or lost row is reported at its own index. Every row after it will then
    // differ too.
    for (size_t i = 0; i < std::max(expected.size(), seen.size()); ++i)
        EXPECT_EQ(i < seen.size() ? seen[i] : "(missing)", i < expected.size() ? expected[i] : "(not listed)") << "row " << i;
}
