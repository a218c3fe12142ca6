#include "platform/files.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

// Where the program keeps its catalogue and reads its shipped files, for a
// portable program folder and for an installed program, as the program and
// the batch tool both decide it at start.
TEST(Folders, PortableFolderKeepsEverythingElseTheDataFolderTakesTheCatalogue)
{
    enum class Xdg { Absolute, Unset, Relative };
    struct Case {
        const char *name;
        bool templatesBesideExecutable;
        bool executableFolderReadOnly;
        Xdg xdg;
        bool portable;
        const char *catalogueUnder; // relative to the scratch folder when not portable
    };
    const Case cases[] = {
        {"portable program folder", true, false, Xdg::Absolute, true, ""},
        {"installed, XDG_DATA_HOME set", false, false, Xdg::Absolute, false, "data/Marvisto/"},
        {"installed, XDG_DATA_HOME unset", false, false, Xdg::Unset, false, "home/.local/share/Marvisto/"},
        {"installed, XDG_DATA_HOME relative", false, false, Xdg::Relative, false, "home/.local/share/Marvisto/"},
        {"templates in a folder that cannot be written", true, true, Xdg::Absolute, false, "data/Marvisto/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir scratch;
        const QString root = scratch.path() + '/';
        const QString bin = root + "prefix/bin/";
        QDir().mkpath(bin);
        QDir().mkpath(root + "prefix/share/marvisto");
        if (c.templatesBesideExecutable)
            ASSERT_TRUE(test::writeFile(bin + "FL.mdd", "template"));

        QProcessEnvironment env;
        env.insert("HOME", root + "home");
        if (c.xdg == Xdg::Absolute)
            env.insert("XDG_DATA_HOME", root + "data");
        if (c.xdg == Xdg::Relative)
            env.insert("XDG_DATA_HOME", "data");

        files::Folders got;
        if (c.executableFolderReadOnly) {
            // The unprivileged user must reach the folders to probe them.
            for (const QString &d : {scratch.path(), root + "prefix", bin})
                QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
            QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
            test::AsUnprivileged guard;
            got = files::foldersFor(bin, env);
        } else {
            got = files::foldersFor(bin, env);
        }

        if (c.portable) {
            EXPECT_EQ(got.catalogue.toStdString(), bin.toStdString());
            EXPECT_EQ(got.data.toStdString(), bin.toStdString());
            EXPECT_FALSE(QFileInfo::exists(root + "data/Marvisto"));
        } else {
            EXPECT_EQ(got.catalogue.toStdString(), (root + c.catalogueUnder).toStdString());
            EXPECT_EQ(got.data.toStdString(), (root + "prefix/share/marvisto/").toStdString());
            EXPECT_TRUE(QFileInfo(got.catalogue).isDir()) << "made at the first start";
        }
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}
