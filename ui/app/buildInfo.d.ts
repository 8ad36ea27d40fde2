/** The page's build date and time, fixed when the page is built ("YYYY-MM-DD HH:mm:ss"). */
declare const __PARVEL_BUILD_TIME__: string;
