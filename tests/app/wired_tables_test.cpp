// The table editor as a user closes it: typing not yet posted is kept, as
// when the user moves to another row.

#include "catalog/tableeditor.h"
#include "tests/support/wired_program.h"

#include <QAction>
#include <QTableView>

using namespace mv;

TEST(WiredTables, ClosingTheEditorPostsThePendingRow)
{
    struct Case {
        const char *name;
        bool insert;    // a new row (Insert), else an edit of the first row
        bool closeBox;  // the close box, else Esc
    };
    const Case cases[] = {
        {"inserted row, Esc", true, false},
        {"inserted row, close box", true, true},
        {"edited row, Esc", false, false},
        {"edited row, close box", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::WiredProgram program;
        program.catalog().ADOConnection1.execute("insert into Albums (Name) values ('Trips')");
        program.catalog().reopenList(program.catalog().QVListA);
        program.whenShown<TFormBase>([&](TFormBase &editor) {
            if (c.insert)
                editor.NavInsert->trigger();
            // The Name cell of the current row takes the typing, as its
            // cell editor hands it over when Enter ends the cell.
            QTableView *grid = editor.DBGrid1;
            const QModelIndex cell = grid->model()->index(editor.currentRow(), 1);
            grid->setCurrentIndex(cell);
            ASSERT_TRUE(grid->model()->setData(cell, "Family", Qt::EditRole));
            if (c.closeBox)
                editor.close();
            else
                QTest::keyClick(grid, Qt::Key_Escape);
            if (editor.isVisible()) {
                ADD_FAILURE() << "the editor stayed open: " << program.ui.texts().join(" | ").toStdString();
                editor.done(QDialog::Rejected);
            }
        });
        program.trigger(program.form().ActAlbum);
        ASSERT_TRUE(program.stepsDone());
        db::Query q(&program.catalog().ADOConnection1);
        q.setSql("select Name from Albums order by Id");
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.text("Name");
        EXPECT_EQ(names, c.insert ? QStringList({"Trips", "Family"}) : QStringList({"Family"}));
        EXPECT_TRUE(program.ui.shown.empty()) << program.ui.texts().join(" | ").toStdString();
        // The album picker shows the list as it is now.
        EXPECT_EQ(program.form().DBLookupAlbum->count(), names.size());
    }
}
