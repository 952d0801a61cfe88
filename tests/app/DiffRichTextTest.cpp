/*
 * Checks the HTML built from a list of diff segments. Text that stayed the same is left bare,
 * while removed and added text are each wrapped in a span with its own colours. The expected
 * strings are compared literally, so a change in the order of the styles or the place of a space
 * fails here.
 */
#include "Parlo/capture/DiffRichText.h"

#include <gtest/gtest.h>

using Parlo::DiffRichText;
using ParloCore::DiffSegment;

namespace {

// The order is added text, added background, removed text, removed background, as the expected
// spans below show.
const DiffRichText::Colours colours{QColor(0x3C6E4A), QColor(0xE3EEE5), QColor(0x9B4430),
                                    QColor(0xF5E4DF)};

TEST(DiffRichTextTest, StylesEachRunByItsKindWithATrailingSpace) {
    const QList<DiffSegment> segments{{DiffSegment::Kind::same, QStringLiteral("move it to")},
                                      {DiffSegment::Kind::removed, QStringLiteral("thursday")},
                                      {DiffSegment::Kind::added, QStringLiteral("Thursday")}};
    // The separating space belongs to its run and sits inside the span, so the background covers
    // it too.
    EXPECT_EQ(DiffRichText::build(segments, colours),
              QStringLiteral("move it to "
                             "<span style=\"background-color:#f5e4df;color:#9b4430;"
                             "text-decoration:line-through;\">thursday </span>"
                             "<span style=\"background-color:#e3eee5;color:#3c6e4a;\">"
                             "Thursday </span>"));
}

TEST(DiffRichTextTest, EscapesMarkupInEveryRun) {
    // One segment of each kind carries markup, so both the bare path and the two styled paths must
    // escape it. The last one would otherwise close its own span early.
    const QList<DiffSegment> segments{
        {DiffSegment::Kind::same, QStringLiteral("<b>bold</b>")},
        {DiffSegment::Kind::added, QStringLiteral("\"&<i>")},
        {DiffSegment::Kind::removed, QStringLiteral("</span><script>")}};
    const QString html = DiffRichText::build(segments, colours);
    EXPECT_TRUE(html.startsWith(QStringLiteral("&lt;b&gt;bold&lt;/b&gt; "))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("&quot;&amp;&lt;i&gt; </span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;/span&gt;&lt;script&gt; </span>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
}

TEST(DiffRichTextTest, EmptyDiffIsEmptyText) {
    EXPECT_EQ(DiffRichText::build({}, colours), QString());
}

} // namespace
