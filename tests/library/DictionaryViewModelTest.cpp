/*
 * Drives the dictionary view model against an in-memory store, from the add and edit sheet through
 * deletion to the import and export of word files. The fixture's helpers insert entries straight
 * into the context the model was built on, and the model shows them through a live query. A change
 * therefore reaches the rows only after the events have been let run, which the row readers do
 * themselves and some tests do explicitly before acting on a row. Import finishes later than the
 * call that starts it and has to be waited for, while the result of an export is read at once.
 */
#include "Parlo/library/DictionaryViewModel.h"
#include "IcuDefaultLocale.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/DictionaryError.h"
#include "ParloCore/store/DictionaryOperations.h"
#include "ParloCore/store/Store.h"
#include "store/StoreTesting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace ParloCore;
using Parlo::DictionaryViewModel;

namespace {

class DictionaryViewModelTest : public testing::Test {
protected:
    DictionaryEntry* add(const QString& term) { return insertDictionaryEntry(term, context_); }

    // The key without braces is the form in which the model takes a row, and the edit sheet's name
    // is `edit-` followed by the same text.
    QString keyOf(const DictionaryEntry* entry) const {
        return entry->id().toString(QUuid::WithoutBraces);
    }

    // Lets the live query catch up with the context.
    void settle() {
        // The predicate never holds, so this ends only at its limit of 20, and the result is
        // dropped because it tells nothing.
        Testing::spinUntil([] { return false; }, 20);
    }

    QStringList shownTerms() {
        settle();
        QStringList terms;
        QAbstractItemModel* rows = model_.entries();
        // Roles are found by name. For a name the model lacks, `key` returns 0, which is Qt's
        // display role, so a misspelt name gives a wrong value and not an error.
        const int role = rows->roleNames().key("term");
        for (int row = 0; row < rows->rowCount(); ++row)
            terms.append(rows->index(row, 0).data(role).toString());
        return terms;
    }

    QString shownRole(int row, const QByteArray& name) {
        settle();
        QAbstractItemModel* rows = model_.entries();
        return rows->index(row, 0).data(rows->roleNames().key(name)).toString();
    }

    // The file is read on another thread; the terms arrive once it is done.
    static void importAndWait(DictionaryViewModel& model, const QUrl& file) {
        model.importFile(file);
        // The wait relies on `importFile` marking the model as importing before it returns.
        // Otherwise the condition would hold at once and the caller would look before the file had
        // been read.
        EXPECT_TRUE(Testing::spinUntil([&] { return !model.isImporting(); }));
    }

    // Writing replaces a file of the same name, and the bytes are flushed when `file` is destroyed
    // on return, before a caller can use the address.
    QUrl fileWith(const QString& name, const QByteArray& bytes) {
        QFile file(directory_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }

    QTemporaryDir directory_;
    // Members are destroyed in reverse order, so the model goes before the store whose context it
    // refers to. Keep the store declared first.
    std::unique_ptr<Store> store_ = Store::openInMemory();
    ModelContext& context_ = store_->mainContext();
    DictionaryViewModel model_{context_};
};

TEST_F(DictionaryViewModelTest, anEmptyStoreShowsNoRowsNoSheetAndNoMessage) {
    EXPECT_EQ(model_.count(), 0);
    EXPECT_EQ(model_.entries()->rowCount(), 0);
    EXPECT_EQ(model_.sheet(), "");
    EXPECT_EQ(model_.message(), "");
    EXPECT_FALSE(model_.isConfirmingDelete());
}

// The terms go in unsorted. Comparing the terms as typed would put Zebra before banana, since
// capitals come first; the normalised forms put it last.
TEST_F(DictionaryViewModelTest, rowsAreSortedByNormalisedFormInPlainOrder) {
    for (const char* term : {"banana", "Zebra", "Apple", "cherry"})
        add(QString::fromUtf8(term));
    EXPECT_EQ(shownTerms(), QStringList({"Apple", "banana", "cherry", "Zebra"}));
    EXPECT_EQ(model_.count(), 4);
}

TEST_F(DictionaryViewModelTest, addingThroughTheSheetClosesItOrShowsTheError) {
    struct Case {
        QString term;
        QString error;
        QStringList terms;
    };
    // The cases share one store and build on each other: Xcode, trimmed and saved by the first, is
    // what the second collides with and the only row left after the others.
    const std::vector<Case> cases = {
        {"  Xcode  ", "", {"Xcode"}},
        // Already there in other letters: nothing would change, and the sheet says so.
        {"XCODE", DictionaryError::errorDescription(DictionaryError::Case::duplicate), {"Xcode"}},
        {" \t ", DictionaryError::errorDescription(DictionaryError::Case::empty), {"Xcode"}},
        {QString(101, 'a'),
         DictionaryError::errorDescription(DictionaryError::Case::tooLong),
         {"Xcode"}},
    };
    for (const Case& test : cases) {
        model_.requestAdd();
        ASSERT_EQ(model_.sheet(), "add");
        EXPECT_EQ(model_.sheetTerm(), "");
        // An empty result means the term was saved. Any other result is the text to show, and the
        // sheet stays open with it.
        EXPECT_EQ(model_.saveSheet(test.term), test.error) << test.term.toStdString();
        EXPECT_EQ(model_.sheet(), test.error.isEmpty() ? "" : "add");
        EXPECT_EQ(shownTerms(), test.terms);
        // A refused term leaves the sheet open, so it is closed here for the next round to start
        // without one.
        model_.closeSheet();
    }
}

TEST_F(DictionaryViewModelTest, renamingToOtherLetterCaseSavesAndKeepsTheAddedDate) {
    // The expected "Mar 5" depends on the language of the date format, so the locale is fixed
    // before the role is first read.
    const IcuDefaultLocale locale("en_US");
    DictionaryEntry* entry = add("iphone");
    entry->setCreatedAt(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    settle();
    const QString added = shownRole(0, "added");
    EXPECT_EQ(added, "Mar 5");

    model_.requestEdit(keyOf(entry));
    EXPECT_EQ(model_.sheet(), "edit-" + keyOf(entry));
    EXPECT_EQ(model_.sheetTerm(), "iphone");
    // The new term has the same normalised form as the old one, and an entry must not count as its
    // own duplicate.
    EXPECT_EQ(model_.saveSheet("iPhone"), "");
    EXPECT_EQ(model_.sheet(), "");
    EXPECT_EQ(shownTerms(), QStringList({"iPhone"}));
    EXPECT_EQ(shownRole(0, "added"), added);
}

TEST_F(DictionaryViewModelTest, renamingOntoAnotherTermShowsTheDuplicateError) {
    add("Xcode");
    DictionaryEntry* kubernetes = add("Kubernetes");
    settle();
    model_.requestEdit(keyOf(kubernetes));
    EXPECT_EQ(model_.saveSheet("xcode"),
              DictionaryError::errorDescription(DictionaryError::Case::duplicate));
    EXPECT_EQ(model_.sheet(), "edit-" + keyOf(kubernetes));
    EXPECT_EQ(kubernetes->term(), "Kubernetes");
}

TEST_F(DictionaryViewModelTest, editingAnUnknownRowOpensNothing) {
    model_.requestEdit("");
    // A new random id has the right form but belongs to no entry, unlike the empty key above,
    // which is no id at all.
    model_.requestEdit(QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_EQ(model_.sheet(), "");
}

TEST_F(DictionaryViewModelTest, deleteAsksFirstAndCancelKeepsTheEntry) {
    DictionaryEntry* entry = add("Parlo");
    settle();

    model_.requestDeleteSelection();
    EXPECT_FALSE(model_.isConfirmingDelete()) << "nothing is selected";

    model_.setSelection(keyOf(entry));
    model_.requestDeleteSelection();
    EXPECT_TRUE(model_.isConfirmingDelete());
    EXPECT_EQ(model_.pendingDeleteTerm(), "Parlo");
    model_.cancelDelete();
    EXPECT_FALSE(model_.isConfirmingDelete());
    EXPECT_EQ(shownTerms(), QStringList({"Parlo"}));

    // This asks by key where the first half went through the selection; both lead to the same
    // confirmation.
    model_.requestDelete(keyOf(entry));
    model_.confirmDelete();
    EXPECT_FALSE(model_.isConfirmingDelete());
    EXPECT_EQ(shownTerms(), QStringList());
    // The count comes from the store itself, so the entry is gone there and not merely from the
    // rows.
    EXPECT_EQ(context_.count<DictionaryEntry>(), 0);
}

TEST_F(DictionaryViewModelTest, theRowsOwnDeleteButtonDeletesAtOnce) {
    add("Parlo");
    DictionaryEntry* other = add("Qt");
    settle();
    model_.deleteEntry(keyOf(other));
    EXPECT_EQ(shownTerms(), QStringList({"Parlo"}));
}

TEST_F(DictionaryViewModelTest, importReportsNewAndSkippedTerms) {
    struct Case {
        const char* name;
        QStringList stored;
        QByteArray file;
        QString message;
        QStringList terms;
    };
    // In the first file Foo and Bar are new, while the empty line, the line of spaces and foo are
    // skipped, which makes 2 and 3. In the second, QML is new and only qt is skipped: the line
    // feed at the end doesn't start another blank line.
    const std::vector<Case> cases = {
        {"the example file into an empty dictionary",
         {},
         "Foo\r\n\r\n  \nfoo\nBar",
         "Imported 2 new terms (3 skipped as blank, too long, or already present).",
         {"Bar", "Foo"}},
        {"a term already stored in other letter case",
         {"Qt"},
         "qt\nQML\n",
         "Imported 1 new terms (1 skipped as blank, too long, or already present).",
         {"QML", "Qt"}},
    };
    for (const Case& test : cases) {
        std::unique_ptr<Store> store = Store::openInMemory();
        DictionaryViewModel model(store->mainContext());
        for (const QString& term : test.stored)
            insertDictionaryEntry(term, store->mainContext());
        importAndWait(model, fileWith("words.txt", test.file));
        EXPECT_EQ(model.message(), test.message) << test.name;
        QStringList terms;
        for (const auto* entry : store->mainContext().fetch<DictionaryEntry>())
            terms.append(entry->term());
        // The fetch asks for no order, so both sides are compared sorted. This sort is
        // case-sensitive and puts QML before Qt.
        terms.sort();
        EXPECT_EQ(terms, test.terms) << test.name;
    }
}

TEST_F(DictionaryViewModelTest, importOfAnUnusableFileFailsAsAWhole) {
    struct Case {
        const char* name;
        QUrl file;
    };
    // In the first file the byte E9 opens a longer UTF-8 sequence that the line feed breaks off.
    // Foo on the next line is valid, yet it must not be stored either. The last file is a single
    // byte over the limit.
    const std::vector<Case> cases = {
        {"not UTF-8", fileWith("latin1.txt", "Caf\xe9\nFoo\n")},
        {"missing", QUrl::fromLocalFile(directory_.filePath("missing.txt"))},
        {"larger than the limit",
         fileWith("huge.txt", QByteArray(maxDictionaryFileBytes + 1, 'a'))},
    };
    for (const Case& test : cases) {
        importAndWait(model_, test.file);
        EXPECT_TRUE(model_.message().startsWith("Import failed: ")) << test.name;
        EXPECT_GT(model_.message().size(), QString("Import failed: ").size()) << test.name;
    }
    EXPECT_EQ(context_.count<DictionaryEntry>(), 0);
}

TEST_F(DictionaryViewModelTest, exportWritesEveryTermInOrderWithAFinalLineFeed) {
    for (const char* term : {"item10", "Item9", "apple"})
        add(QString::fromUtf8(term));
    settle();
    const QString path = directory_.filePath("Parlo Dictionary.txt");
    model_.exportFile(QUrl::fromLocalFile(path));
    EXPECT_EQ(model_.message(), "Exported 3 terms.");
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Digits are compared as numbers here: Item9 comes before item10, although character by
    // character 1 sorts before 9.
    EXPECT_EQ(written.readAll(), QByteArray("apple\nItem9\nitem10\n"));
}

TEST_F(DictionaryViewModelTest, exportIntoAMissingFolderFailsAndWritesNothing) {
    add("Parlo");
    settle();
    model_.exportFile(QUrl::fromLocalFile(directory_.filePath("no/such/folder/words.txt")));
    EXPECT_TRUE(model_.message().startsWith("Export failed: ")) << model_.message().toStdString();
}

TEST_F(DictionaryViewModelTest, cancelledFileDialogsLeaveTheMessage) {
    // A real import comes first so that there is a message to lose. An empty address is what a
    // cancelled dialog hands over.
    importAndWait(model_, fileWith("one.txt", "One\n"));
    const QString message = model_.message();
    model_.importFile(QUrl());
    model_.exportFile(QUrl());
    EXPECT_EQ(model_.message(), message);
}

} // namespace
