// The object names of the window's widgets (UTF-8), as the window sets them and as
// whatever looks a widget up by name (the tests, accessibility tools) finds it.
#pragma once

namespace mlf::widget_name {

inline constexpr const char* kLabel = "标签1";
inline constexpr const char* kStatusBar = "状态条1";
inline constexpr const char* kJumpButton = "按钮_跳转";
inline constexpr const char* kPageList = "组合框_页数";
inline constexpr const char* kNextButton = "按钮_下一页";
inline constexpr const char* kPreviousButton = "按钮_上一页";
inline constexpr const char* kResultList = "超级列表框1";
inline constexpr const char* kSearchButton = "按钮_搜索";
inline constexpr const char* kSearchBox = "编辑框_搜索框";
inline constexpr const char* kMenu = "菜单";
// Only there when the user has site definitions.
inline constexpr const char* kSiteChooser = "组合框_站点";
// The filter over the listed rows (Ctrl+F), hidden until asked for.
inline constexpr const char* kFilterBox = "编辑框_筛选";
// The dialog that learns a site from one result page (Ctrl+N).
inline constexpr const char* kAddSiteDialog = "对话框_添加站点";
inline constexpr const char* kAddSiteAddress = "编辑框_结果页地址";
inline constexpr const char* kAddSiteKeyword = "编辑框_关键词";
inline constexpr const char* kAddSiteName = "编辑框_站点名称";
inline constexpr const char* kAddSiteReport = "标签_学习结果";
inline constexpr const char* kAddSiteLearnButton = "按钮_学习";
inline constexpr const char* kAddSiteSaveButton = "按钮_保存";

}  // namespace mlf::widget_name
