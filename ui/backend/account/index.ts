// The user's account: login, the login window's page, the home view's badge and its menu.
export { emailLogin, logout, isLoggedIn, fetchCurrentUser, updateProfile, changePassword, openLoginWindow } from "./wiring/session";
export { displayName } from "./model/profile";
export type { UserProfile } from "./model/profile";
export { LoginWindow } from "./components/LoginWindow";
export { UserBadge } from "./components/UserBadge";
