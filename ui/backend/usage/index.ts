// Usage statistics: the shared call counts, the wallet endpoints, and the canvas view's wallet badge.
export { recordCall, watchCallStats, onCallStatsChange, hourlyCalls, dailyCalls, todayCalls, getCallStats } from "./wiring/callStats";
export { fetchWallet, fetchDailyConsumption, fetchHourlyConsumption } from "./wiring/wallet";
export type { Wallet, DailyConsumption, HourlyConsumption } from "./wiring/wallet";
export type { CallStats, DailyCount } from "./model/callStats";
export { WalletBadge } from "./components/WalletBadge";
