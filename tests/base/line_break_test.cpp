// Where text breaks into lines: the rules a notice and a box share, on texts
// whose breaks sit where a loose rule would go wrong.
#include "base/GxLineBreak.h"
#include "base/GxLog.h"
#include "base/GxStringUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(GxLineBreak, LinesKeepTheRulesAndAreEven) {
    // Widths in cells: a half-width character one, a full-width one two.
    const auto cells = [](GxChar ch) -> s64 { return ch < 0x80 ? 1 : 2; };
    struct Row {
        const char* what;
        const GxChar* text;
        s64 width;
        const char* lines;
    };
    const Row rows[] = {
        {"a character ending at the width goes on", u"あああああ", 10, "あああ/ああ"},
        {"a closing mark never starts a line, even where it would even them", u"「ああああ！」ああああ", 16,
         "「ああああ！」/ああああ"},
        {"nor where keeping it off a line's start costs a line", u"ああああ。いいい", 9,
         "あああ/あ。/いいい"},
        {"nor a small kana, though that costs a line", u"ゲームのキャラクター", 11, "ゲームの/キャラ/クター"},
        {"nor the long-vowel mark, though the lines would be most even there", u"コンピューターで", 11,
         "コンピュー/ターで"},
        {"an opening mark never ends a line: where nothing else may break, the line breaks where it fills",
         u"「abcdefghij", 8, "「abcd/efghij"},
        {"a word stays whole, a particle ends a line", u"セーブフォルダに書き込む権限がありません", 30,
         "セーブフォルダに/書き込む権限がありません"},
        {"an opening mark ends no line where spaces follow it", u"ああ「 いいい", 10, "ああ/「 いいい"},
        {"feeds end lines, empty ones too", u"あ\n\nい ", 10, "あ//い"},
        // Width 0: as a box shows it, twenty full-width characters a line.
        // The first thing a new player reads, whatever the game's save
        // folder is named: an ASCII bracket opens it as a full-width one
        // does, and the name goes whole to the next line where it fits.
        {"the sample's first-start box", u"インストールフォルダにセーブフォルダ[QuillonSample_SAVE]を作成しました。", 0,
         "インストールフォルダにセーブフォルダ/[QuillonSample_SAVE]を作成しました。"},
        {"a name in Japanese", u"インストールフォルダにセーブフォルダ[サンプルゲーム_SAVE]を作成しました。", 0,
         "インストールフォルダにセーブフォルダ/[サンプルゲーム_SAVE]を作成しました。"},
        {"the same in the documents folder", u"ドキュメントにセーブフォルダ[サンプルゲーム_SAVE]を作成しました。", 0,
         "ドキュメントにセーブフォルダ/[サンプルゲーム_SAVE]を作成しました。"},
        {"no line starts with a small kana, and the name stays whole on a line of its own",
         u"ドキュメントにセーブフォルダ[ゲームのキャラクターセーブデータ]を作成しました。", 0,
         "ドキュメントにセーブフォルダ/[ゲームのキャラクターセーブデータ]/を作成しました。"},
        {"the name stays whole though splitting it would save a line",
         u"ドキュメントにセーブフォルダ[サンプルゲームのセーブデータ]を作成しました。", 0,
         "ドキュメントにセーブフォルダ/[サンプルゲームのセーブデータ]/を作成しました。"},
        {"a name with brackets of its own, kept whole though a pause inside it would even the lines",
         u"ドキュメントにセーブフォルダ[ゲーム(体験版)_SAVE]を作成しました。", 0,
         "ドキュメントにセーブフォルダ/[ゲーム(体験版)_SAVE]を作成しました。"},
        {"a name with a pair of its own kind inside, kept whole to its own closing mark",
         u"ドキュメントにセーブフォルダ[サンプル[体験版]のセーブ]を作成しました。", 0,
         "ドキュメントにセーブフォルダ/[サンプル[体験版]のセーブ]/を作成しました。"},
        {"lines of twenty", u"システム設定ファイルの読み込みに失敗しました。考えられる原因は以下の通りです。", 0,
         "システム設定ファイルの読み込みに失敗しま/した。考えられる原因は以下の通りです。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string lines;
        if (row.width == 0)
            for (const char c : GxToUtf8(GxMessageBoxLines(row.text))) lines += c == '\n' ? '/' : c;
        else
            for (const auto& [begin, end] : GxBreakLines(row.text, row.width, 2, cells))
                lines += (lines.empty() && begin == 0 ? "" : "/") +
                         GxToUtf8(GxStringView(row.text).substr(begin, end - begin));
        EXPECT_EQ(lines, row.lines);
    }
}

} // namespace
