// String lists: delimited text, look-up and change notification.

#include "ui/TStrings.h"

#include <gtest/gtest.h>

TEST(Strings, CommaTextRoundTrips) {
    struct Row {
        const char* scenario;
        QStringList items;
        QString text;
    };
    // Each row is checked in both directions, so the quoting has to be reversible. A blank, a
    // comma or a quote inside an item forces quotes around it, and inner quotes are doubled: say
    // "hi" is written as "say ""hi""".
    const Row rows[] = {
        {"plain items", {"1", "2", "3"}, "1,2,3"},
        {"no items", {}, ""},
        {"one empty item", {""}, "\"\""},
        {"empty items between and after", {"a", "", "b", ""}, "a,,b,"},
        {"space, comma and quote are quoted",
         {"用户 账套", "a,b", "say \"hi\""},
         "\"用户 账套\",\"a,b\",\"say \"\"hi\"\"\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scenario);
        vcl::TStrings list;
        list.Assign(row.items);
        EXPECT_EQ(list.CommaText(), row.text);
        // Reading uses a second list, so it can't pass on items left from Assign.
        vcl::TStrings read;
        read.SetCommaText(row.text);
        EXPECT_EQ(read.toStringList(), row.items);
    }
}

TEST(Strings, ReadingDelimitedTextSplitsAtBlanksOutsideQuotes) {
    struct Row {
        const char* scenario;
        QString text;
        QStringList items;
    };
    // These texts are not what CommaText would write, so they are only read. In "ab"cd the closing
    // quote ends the first item and cd starts the next; in "a,b without a closing quote the comma
    // belongs to the single item.
    const Row rows[] = {
        {"blanks around items are dropped", "  a , b  ", {"a", "b"}},
        {"a blank separates", "a b,c", {"a", "b", "c"}},
        {"text after a closing quote starts an item", "\"ab\"cd", {"ab", "cd"}},
        {"an open quote runs to the end", "\"a,b", {"a,b"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scenario);
        vcl::TStrings list;
        list.SetCommaText(row.text);
        EXPECT_EQ(list.toStringList(), row.items);
    }
}

TEST(Strings, DelimitedTextUsesTheListsDelimiter) {
    vcl::TStrings keys;
    keys.SetDelimiter(u';');
    keys.SetDelimitedText(QStringLiteral("L_ID;VC_FUNDCODE"));
    EXPECT_EQ(keys.toStringList(), (QStringList{"L_ID", "VC_FUNDCODE"}));
    keys.Add(QStringLiteral("a;b"));
    // The item a;b holds the list's own delimiter and is therefore quoted. CommaText separates
    // with commas whatever the delimiter is, so there the semicolon is ordinary text and stays
    // bare.
    EXPECT_EQ(keys.DelimitedText(), QStringLiteral("L_ID;VC_FUNDCODE;\"a;b\""));
    EXPECT_EQ(keys.CommaText(), QStringLiteral("L_ID,VC_FUNDCODE,a;b"));
}

TEST(Strings, IndexOfIgnoresCaseUnlessAsked) {
    vcl::TStrings codes;
    codes.Assign({QStringLiteral("abc"), QStringLiteral("ABC")});
    // Without case, "abc" at 0 already matches and the first match wins; with case, only the exact
    // "ABC" at 1 does.
    EXPECT_EQ(codes.IndexOf(QStringLiteral("ABC")), 0);
    EXPECT_EQ(codes.IndexOf(QStringLiteral("x")), -1);
    codes.SetCaseSensitive(true);
    EXPECT_EQ(codes.IndexOf(QStringLiteral("ABC")), 1);
}

TEST(Strings, ChangesInsideAnUpdateNotifyOnceAtTheEnd) {
    vcl::TStrings list;
    int changes = 0;
    list.OnChange = vcl::TNotifyEvent(nullptr, [&](QObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    });
    list.BeginUpdate();
    // Updates nest: the first EndUpdate only closes the inner one and stays silent, and the second
    // reports both additions as one change.
    list.BeginUpdate();
    list.Add(QStringLiteral("1"));
    list.Add(QStringLiteral("2"));
    list.EndUpdate();
    EXPECT_EQ(changes, 0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);

    // An update in which nothing changed says nothing; unchanged writes say nothing either.
    list.BeginUpdate();
    list.EndUpdate();
    // Item 0 already reads "1", so this write changes nothing and the count stays at 1.
    list.SetStrings(0, QStringLiteral("1"));
    list.Assign(list.toStringList());
    EXPECT_EQ(changes, 1);
    // The list has two items, so index 5 is out of range; Delete ignores it without a
    // notification.
    list.Delete(5);
    EXPECT_EQ(changes, 1);
}
