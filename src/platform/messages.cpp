// Every text of the platform layer, for both backends: the system's reasons in the words a
// Japanese Windows gives them, and the program's messages built on them.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

#include "platform/platform.hpp"

namespace morvane::platform {

namespace {

// Sorted by code.
constexpr std::pair<long, const char*> kReasons[] = {
    {1, "ファンクションが間違っています。"},
    {2, "指定されたファイルが見つかりません。"},
    {3, "指定されたパスが見つかりません。"},
    {4, "システムはファイルを開くことができません。"},
    {5, "アクセスが拒否されました。"},
    {6, "ハンドルが無効です。"},
    {8, "このコマンドを実行するのに十分な記憶域がありません。"},
    {14, "この操作を完了するのに十分な記憶域がありません。"},
    {15, "指定されたドライブが見つかりません。"},
    {17, "別のディスク ドライブにファイルを移動できません。"},
    {19, "メディアは書き込み禁止になっています。"},
    {21, "デバイスの準備ができていません。"},
    {23, "データ エラー (巡回冗長検査 (CRC) エラー) です。"},
    {29, "システムは指定されたデバイスに書き込むことができません。"},
    {30, "システムは指定されたデバイスから読み取ることができません。"},
    {31, "システムに接続されたデバイスが機能していません。"},
    {32, "プロセスはファイルにアクセスできません。別のプロセスが使用中です。"},
    {33,
     "プロセスはファイルにアクセスできません。別のプロセスがファイルの一部をロックしています。"},
    {38, "ファイルの終わりに到達しました。"},
    {50, "この要求はサポートされていません。"},
    {55, "指定されたネットワーク リソースまたはデバイスは利用できません。"},
    {59, "予期しないネットワーク エラーが発生しました。"},
    {64, "指定されたネットワーク名は利用できません。"},
    {80, "ファイルが存在します。"},
    {87, "パラメーターが間違っています。"},
    {109, "パイプは終了しました。"},
    {110, "システムは指定されたデバイスまたはファイルを開くことができません。"},
    {112, "ディスクに十分な空き領域がありません。"},
    {123, "ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。"},
    {132, "ファイル ポインターを、指定されたデバイスまたはファイルに設定できません。"},
    {145, "ディレクトリが空ではありません。"},
    {161, "指定されたパスは無効です。"},
    {170, "要求したリソースは使用中です。"},
    {183, "既に存在するファイルを作成することはできません。"},
    {206, "ファイル名または拡張子が長すぎます。"},
    {223, "ファイル サイズが制限を超えているため、保存できません。"},
    {267, "ディレクトリ名が無効です。"},
    {995, "スレッドの終了またはアプリケーションの要求によって、I/O 処理は中止されました。"},
    {1117, "I/O デバイス エラーが発生したため、要求を実行できませんでした。"},
    {1142,
     "ファイル システムでサポートされている数を超えるリンクをファイルに作成しようとしました。"},
    {1223, "この操作はユーザーによって取り消されました。"},
    {1392, "ファイルまたはディレクトリが壊れているため、読み取ることができません。"},
    {1450, "システム リソースが不足しているため、要求されたサービスを完了できません。"},
    {1460, "タイムアウト期間が経過したため、この操作は終了しました。"},
    {1921, "システムはファイル名を解決できません。"},
};

static_assert(std::is_sorted(std::begin(kReasons), std::end(kReasons),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));

}  // namespace

std::string systemReason(long code) {
    const auto* it = std::lower_bound(std::begin(kReasons), std::end(kReasons), code,
                                      [](const auto& r, long c) { return r.first < c; });
    return it != std::end(kReasons) && it->first == code ? it->second : std::string();
}

std::string shownPath(const Path& p) { return toUtf8(detail::plainFullPath(p)); }

std::string systemMessage(long code) {
    std::string known = systemReason(code);
    return known.empty() ? detail::unlistedSystemMessage(code) : known;
}

std::string fileMessage(FileStep step, const Path& file, std::string_view reason) {
    static constexpr const char* kSteps[] = {"を開けません。", "を読み込めません。",
                                             "を調べられません。"};
    return "ファイル \"" + shownPath(file) + "\" " + kSteps[static_cast<int>(step)] +
           std::string(reason);
}

std::string notAFileReason(NotAFile what) {
    switch (what) {
        case NotAFile::Folder:
            return "指定されたパスはフォルダーです。";
        case NotAFile::Pipe:
            return "名前付きパイプは調べられません。";
        case NotAFile::Socket:
            return "ソケットは調べられません。";
        case NotAFile::Device:
            return "デバイスは調べられません。";
        case NotAFile::SystemFile:
            return "システムのファイルは調べられません。";
    }
    return {};
}

std::string textFileMessage(long code, const Path& path) {
    switch (code) {
        case 2:
            return "指定されたファイルが見つかりません";
        case 3:
        case 206:  // a name too long is a path not found, as the text-file layer says it
            return "不正なファイル名 - " + shownPath(path);
        case 4:
            return "開かれたファイルが多すぎます。";
        case 5:
            return "ファイルへのアクセスが拒否されました";
        default:
            return systemMessage(code);
    }
}

std::string deviceNotReadable() { return "デバイスは読み込めません。"; }

std::string internalError() { return "内部エラーが発生しました。"; }

std::string unsupportedCodePage(int number) {
    return "コードページ " + std::to_string(number) + " には対応していません";
}

std::string unusableCodePageSetting(std::string_view setting, int used) {
    return "環境変数 MORVANE_CODEPAGE の \"" + toUtf8(fromUtf8(setting)) +
           "\" は対応しているコード ページの番号ではありません。コード ページ " +
           std::to_string(used) + " を使います。";
}

std::string executablePathUnknown(long code) {
    return "実行ファイルのパスを取得できません。" + systemMessage(code);
}

std::string sendToFolderTypeWrong() { return "'SendTo' のデータ型が不正です"; }

std::string comFailure(long code, std::string_view classId) {
    return systemMessage(code) + ", ClassID: " + std::string(classId);
}

std::string folderMessage(const Path& folder, std::string_view reason) {
    return "フォルダー \"" + shownPath(folder) + "\" を読み込めません。" + std::string(reason);
}

std::string folderMissing(const Path& folder) {
    return "フォルダー \"" + shownPath(folder) + "\" が見つかりません。";
}

std::u16string versionLabel(const std::optional<std::u16string>& version) {
    if (!version) return u"Version nothing";
    return version->empty() ? u"Version:0.0.0" : u"Version " + *version;
}

}  // namespace morvane::platform
