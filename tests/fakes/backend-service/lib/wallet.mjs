// The one wallet of the stand-in (a test serves one user): the balance and every charge and
// refund with its time, from which today's, the daily and the hourly consumption follow.

const localDate = (time) => {
  const d = new Date(time);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
};

export class Wallet {
  constructor(balance = 100) {
    this.balance = balance;
    this.entries = [];
  }

  charge(amount, now = Date.now()) {
    this.balance -= amount;
    this.entries.push({ at: now, net: amount });
  }

  refund(amount, now = Date.now()) {
    this.balance += amount;
    this.entries.push({ at: now, net: -amount });
  }

  #netOf(matches) {
    return this.entries.filter((e) => matches(e.at)).reduce((sum, e) => sum + e.net, 0);
  }

  summary(now = Date.now()) {
    const today = localDate(now);
    return { balance: this.balance, todayConsume: this.#netOf((at) => localDate(at) === today) };
  }

  /** The last `days` local dates, oldest first, with each date's net consumption. */
  daily(days, now = Date.now()) {
    const dates = [];
    for (let back = days - 1; back >= 0; back--) {
      const d = new Date(now);
      d.setDate(d.getDate() - back);
      dates.push(localDate(d.getTime()));
    }
    return dates.map((date) => ({ date, net: this.#netOf((at) => localDate(at) === date) }));
  }

  /** Today's 24 hours with each hour's net consumption. */
  hourly(now = Date.now()) {
    const today = localDate(now);
    return Array.from({ length: 24 }, (_, hour) => ({
      hour,
      net: this.#netOf((at) => localDate(at) === today && new Date(at).getHours() === hour),
    }));
  }
}
