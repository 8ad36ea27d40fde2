// What a player says of a video its element cannot load (broken, cut short, or in a form the web
// view cannot read).

export const LOAD_FAILED_TEXT = "视频无法加载";
