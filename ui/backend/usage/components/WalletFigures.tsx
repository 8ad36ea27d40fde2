// The user menu's two wallet figures, fetched once when the menu opens.

import { useEffect, useState } from "react";
import { fetchWallet, type Wallet } from "../wiring/wallet";

type Figures = Wallet | "loading" | "failed";

function figureText(figures: Figures, value: (wallet: Wallet) => string): string {
  if (figures === "loading") return "…";
  if (figures === "failed") return "—";
  return value(figures);
}

export function WalletFigures() {
  const [figures, setFigures] = useState<Figures>("loading");
  useEffect(() => {
    let shown = true;
    fetchWallet().then(
      (wallet) => shown && setFigures(wallet),
      () => shown && setFigures("failed"),
    );
    return () => {
      shown = false;
    };
  }, []);
  return (
    <div className="wallet-figures">
      <div className="wallet-figures__item">
        <div className="wallet-figures__name">电量</div>
        <div className="wallet-figures__value">{figureText(figures, (wallet) => (wallet.balance === null ? "—" : `🔋${wallet.balance}`))}</div>
      </div>
      <div className="wallet-figures__item">
        <div className="wallet-figures__name">今日消耗</div>
        <div className="wallet-figures__value">{figureText(figures, (wallet) => `⚡-${wallet.todayConsume}`)}</div>
      </div>
    </div>
  );
}
