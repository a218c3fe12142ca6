/*
 * Drives the import dialog TFormImport through clicks and direct handler calls, with ScriptedUi
 * standing in for file choosers and message boxes: its files and answers lists are used up in
 * order, while fileRequests and shown record what was asked. Each test gets a fresh Catalog in its
 * own program folder, opened before the form is built. The hooks handed to the form only record
 * status texts and count main-window repaints and list queries. The tests cover the first captions
 * and enabled states, how the source buttons and the checkbox switch other controls, the text
 * shown for chosen files, the confirm-then-import sequence, refusals that leave Import disabled,
 * re-reading albums on activation and the modal run.
 */
#include "import/formimport.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace mv;

namespace {

// Row count of a table through a static cursor; the single result sits in column 0 of the first
// row.
int count(db::Connection &c, const char *table)
{
    db::Query q(&c, db::CursorType::Static);
    q.setSql(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
    q.open();
    return q.value(0).toInt();
}

class ImportDialog : public ::testing::Test {
protected:
    // The catalogue is opened first because the form is built on it; the hooks only record into
    // the fixture's own fields.
    void SetUp() override
    {
        catalog = std::make_unique<Catalog>(folder.path());
        catalog->openAtStartup();
        ImportHooks hooks;
        hooks.status = [this](const QString &t) { statuses << t; };
        hooks.repaintMain = [this] { ++repaints; };
        hooks.selectList = [this] { ++queries; };
        form = std::make_unique<TFormImport>(*catalog, hooks);
    }
    // Writes a 120×90 random JPEG at quality 90 into the temporary folder; different seeds give
    // different pixels, so the photos' files differ.
    QString photo(const QString &name, unsigned seed)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(test::writeFile(path, jpeg::encode(test::randomBitmap(120, 90, seed), 90)));
        return path;
    }
    void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Members are destroyed in reverse order: the form first, then the catalogue it was built on,
    // with the scripted UI last.
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    QTemporaryDir dir;
    std::unique_ptr<Catalog> catalog;
    std::unique_ptr<TFormImport> form;
    QStringList statuses;
    int repaints = 0, queries = 0;
};

} // namespace

TEST_F(ImportDialog, OpensWithItsCaptionsAndStates)
{
    EXPECT_EQ(form->windowTitle(), "Import File Dialog");
    EXPECT_EQ(form->size(), QSize(558, 239));
    struct Control {
        QWidget *w;
        QString caption;
        bool enabled;
    };
    const Control controls[] = {
        {form->RBFile, "From File", true},       {form->RBMedia, "From PhotoBase", true},
        {form->Button1, "Source File", true},    {form->Button4, "Source PhotoBase ", false},
        {form->CheckBox1, "Add New Index Only", true}, {form->Button2, "Import", false},
        {form->Button3, "Exit", true},
    };
    // Every listed control is a button, so the cast reaches its caption; the trailing space in
    // "Source PhotoBase " is part of the expected text.
    for (const Control &c : controls) {
        EXPECT_EQ(qobject_cast<QAbstractButton *>(c.w)->text(), c.caption);
        EXPECT_EQ(c.w->isEnabled(), c.enabled) << c.caption.toStdString();
    }
    EXPECT_TRUE(form->RBFile->isChecked());
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_FALSE(form->Edit1->isEnabled());
    EXPECT_EQ(form->Label1->text(), "Store As:");
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), "PhotoBase1");
    for (QWidget *p : {static_cast<QWidget *>(form->DBLookupComboBox1), static_cast<QWidget *>(form->DBLookupComboBox2),
                       static_cast<QWidget *>(form->DBLookupComboBox3)})
        EXPECT_TRUE(p->isEnabled());
}

// RBMedia enables Button4 and disables Button1, RBFile the reverse; checking CheckBox1 disables
// all three lookup boxes and unchecking enables them again.
TEST_F(ImportDialog, SourceButtonsCheckBoxAndChosenFiles)
{
    form->show();
    QTest::mouseClick(form->RBMedia, Qt::LeftButton);
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button4->isEnabled());
    QTest::mouseClick(form->RBFile, Qt::LeftButton);
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_FALSE(form->Button4->isEnabled());

    QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
    EXPECT_FALSE(form->DBLookupComboBox1->isEnabled());
    EXPECT_FALSE(form->DBLookupComboBox2->isEnabled());
    EXPECT_FALSE(form->DBLookupComboBox3->isEnabled());
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
    EXPECT_TRUE(form->DBLookupComboBox3->isEnabled());

    // One answer per file request, in order: one photo, three files, an empty list standing for a
    // cancel, then a PhotoBase file.
    ui.files = {{"/p/one.jpg"}, {"/p/a.jpg", "/p/b.avi", "/p/c.jpg"}, {}, {"/d/x.mdb"}};
    click(form->Button1);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    // The filter string alternates descriptions and pattern lists separated by |, with the
    // patterns within a list separated by ;.
    EXPECT_EQ(ui.fileRequests[0].mode, ui::FileRequest::Mode::OpenMany);
    // Photos and videos together first: Qt drops typed names no filter matches.
    EXPECT_EQ(ui.fileRequests[0].filter,
              "All supported files (*.jpg *.jpeg *.jpe *.jfif *.avi *.mp4 *.mov *.m4v *.mkv *.webm *.mts *.m2ts *.3gp *.mpg)"
              "|*.jpg;*.jpeg;*.jpe;*.jfif;*.avi;*.mp4;*.mov;*.m4v;*.mkv;*.webm;*.mts;*.m2ts;*.3gp;*.mpg"
              "|JPeg File (*.jpg *.jpeg *.jpe *.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif"
              "|Video File (*.avi *.mp4 *.mov *.m4v *.mkv *.webm *.mts *.m2ts *.3gp *.mpg)"
              "|*.avi;*.mp4;*.mov;*.m4v;*.mkv;*.webm;*.mts;*.m2ts;*.3gp;*.mpg");
    // A single file shows its path and enables Import; several show a count instead.
    EXPECT_EQ(form->Edit1->text(), "/p/one.jpg");
    EXPECT_TRUE(form->Button2->isEnabled());
    click(form->Button1);
    EXPECT_EQ(form->Edit1->text(), "Selected 3 files");
    EXPECT_EQ(form->chosenFiles().size(), 3);
    // Cancelled: the list is emptied, the text field and Import stay as they were.
    click(form->Button1);
    EXPECT_TRUE(form->chosenFiles().isEmpty());
    EXPECT_EQ(form->Edit1->text(), "Selected 3 files");
    EXPECT_TRUE(form->Button2->isEnabled());

    QTest::mouseClick(form->RBMedia, Qt::LeftButton);
    click(form->Button4);
    // Index 3 because the three Button1 clicks made requests 0 to 2.
    EXPECT_EQ(ui.fileRequests[3].filter, "Access base (*.mdb)|*.mdb");
    EXPECT_EQ(form->Edit1->text(), "/d/x.mdb");
    // Switching the mode leaves the chosen list alone.
    QTest::mouseClick(form->RBFile, Qt::LeftButton);
    EXPECT_EQ(form->chosenFiles(), QStringList{"/d/x.mdb"});
}

// Both imports go through Button2: the first is answered Cancel, the second has no scripted answer
// and the test expects it to go ahead. The question names the file count and the target file, and
// the list query runs after either.
TEST_F(ImportDialog, ImportAsksThenImportsAndRunsTheQuery)
{
    const QString a = photo("a.jpg", 1), b = photo("b.jpg", 2);
    ui.files = {{a, b}};
    form->Button1Click();

    // Cancel: nothing written, the query runs, Import comes back.
    ui.answers = {ui::Answer::Cancel};
    click(form->Button2);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Import 2 File (s) in " + folder.file("PhotoBase1.mdb") + " ?");
    EXPECT_EQ(ui.shown[0].buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(count(catalog->ADOConnection1, "ListPhoto"), 0);
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(form->Button2->isEnabled());

    // clear() forgets what was shown and answered so the second run is checked on its own.
    ui.clear();
    click(form->Button2);
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(count(catalog->ADOConnection1, "ListPhoto"), 2);
    EXPECT_EQ(count(catalog->ADOConnection2, "Photos"), 2);
    // One status per file with its shortened path, then Ready; the progress bar ends at its
    // maximum of 2.
    EXPECT_EQ(statuses, (QStringList{ImportStatusText(a), ImportStatusText(b), "Ready"}));
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(queries, 2);
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_EQ(form->ProgressBar1->maximum(), 2);
    EXPECT_EQ(form->ProgressBar1->value(), 2);

    // From PhotoBase the question names the target the other way round.
    QTest::mouseClick(form->RBMedia, Qt::LeftButton);
    ui.clear();
    ui.answers = {ui::Answer::Cancel};
    click(form->Button2);
    EXPECT_EQ(ui.texts(), QStringList{"Import File (s) From " + folder.file("PhotoBase1.mdb") + " ?"});
}

// Import enabled by hand with nothing chosen: no question appears, yet the list query still runs
// and the button stays enabled.
TEST_F(ImportDialog, EmptyChoiceAsksNothingAndRunsTheQuery)
{
    form->Button2->setEnabled(true);
    click(form->Button2);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(form->Button2->isEnabled());
}

TEST_F(ImportDialog, RefusalsAndFailuresLeaveImportDisabled)
{
    // Read-only target that is not the current file.
    const QString disc = folder.file("Disc.mdb");
    // A registered file marked read-only that is not the current one: the question is still asked,
    // then refused with a message, Import stays disabled and the list query does not run.
    ASSERT_TRUE(files::copyOver(folder.file("FB.mdd"), disc));
    catalog->appendBase(disc, Catalog::labelFor(disc), true);
    ui.files = {{photo("a.jpg", 1)}};
    form->Button1Click();
    click(form->Button2);
    EXPECT_EQ(ui.texts(), (QStringList{"Import 1 File (s) in " + disc + " ?", "PhotoBase File is Read Only."}));
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_EQ(queries, 0);

    // A file that starts as a JPEG but cannot be decoded: the decoder's
    // message in the error box.
    catalog->QVListB.first();
    const QString bad = dir.path() + "/text.jpg";
    test::writeFile(bad, QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + "hello");
    ui.files = {{photo("b.jpg", 2), bad}};
    form->Button1Click();
    ui.clear();
    click(form->Button2);
    // The confirmation comes first, then the error box whose text comes from the decoder.
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].icon, ui::Icon::Error);
    EXPECT_TRUE(ui.shown[1].text.contains("JPEG", Qt::CaseInsensitive)) << ui.shown[1].text.toStdString();
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_EQ(count(catalog->ADOConnection1, "ListPhoto"), 1);
    EXPECT_EQ(queries, 0);

    // Cyclic reference.
    QTest::mouseClick(form->RBMedia, Qt::LeftButton);
    // The target file itself chosen as the source.
    ui.files = {{folder.file("PhotoBase1.mdb")}};
    form->Button4Click();
    ui.clear();
    click(form->Button2);
    EXPECT_EQ(ui.texts().last(), "The cyclic reference is not solved.");
    EXPECT_FALSE(form->Button2->isEnabled());
}

// Two albums are listed and Two is picked through the activated signal, which moves QVListA to it;
// a third album added later appears only after FormActivate, which keeps Two selected both in the
// box and in the list.
TEST_F(ImportDialog, ActivationReReadsTheAlbumsKeepingTheChosenOne)
{
    catalog->ADOConnection1.execute("insert into Albums (Name) values ('One')");
    catalog->ADOConnection1.execute("insert into Albums (Name) values ('Two')");
    catalog->reopenList(catalog->QVListA);
    form->DBLookupComboBox2->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which QComboBox sends only for user choices, so it
    // is emitted here to run the form's handler.
    emit form->DBLookupComboBox2->activated(1);
    ASSERT_EQ(catalog->QVListA.text("Name"), "Two");
    catalog->ADOConnection1.execute("insert into Albums (Name) values ('Three')");
    EXPECT_EQ(form->DBLookupComboBox2->count(), 2);
    form->FormActivate();
    EXPECT_EQ(form->DBLookupComboBox2->count(), 3);
    EXPECT_EQ(form->DBLookupComboBox2->currentText(), "Two");
    EXPECT_EQ(catalog->QVListA.text("Name"), "Two");
}

TEST_F(ImportDialog, RunsModallyAndExitCloses)
{
    // Queued with a zero delay, the click runs once exec() has started its event loop and the
    // dialog is visible; Exit makes exec() return Rejected.
    QTimer::singleShot(0, form.get(), [this] {
        EXPECT_TRUE(form->isVisible());
        click(form->Button3);
    });
    EXPECT_EQ(form->exec(), QDialog::Rejected);
}
