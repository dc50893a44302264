/*
 * Returns the fixed localized strings as a flat map from key to Chinese text. It covers error and
 * purchase messages, the review prompt, the app-install prompt, yes/no labels, the notification
 * action and loading.
 */
#include "game/content/tables/TableSources.h"

namespace content
{

engine::ValueMap localizableStrings()
{
    // Unlike the table sources, the values are plain strings, not tables::text, and there is no
    // root key.
    return engine::ValueMap{
        {"error_Title", engine::Value("错误")},
        {"error_KakinCheck", engine::Value("现在无法购买，请检查设定后再试。")},
        {"kakinErr_Unknown", engine::Value("购买时发生了错误。")},
        {"restorefail", engine::Value("没有可以恢复的购买记录。")},
        {"ReviewText", engine::Value("喜欢这个游戏吗？请给我们一个评价吧！")},
        {"ReviewYes", engine::Value("去评价")},
        {"ReviewNo", engine::Value("不了")},
        {"ReviewCancel", engine::Value("以后再说")},
        {"AppExeTitle", engine::Value("提示")},
        {"AppExeMessage", engine::Value("还没有安装这个应用，要去商店看看吗？")},
        {"NoTitle", engine::Value("不要")},
        {"YesTitle", engine::Value("好的")},
        {"NotificationText", engine::Value("打开")},
        {"loading", engine::Value("加载中…")},
    };
}

} // namespace content
