// The alignment choice the title bar offers while a full-window text view is open.

import { setReadingAlign, useReadingPrefs, type PreviewAlign } from "../wiring/readingPrefs";

const CHOICES: readonly [PreviewAlign, string][] = [
  ["left", "左对齐"],
  ["center", "居中对齐"],
  ["right", "右对齐"],
];

export function AlignmentGroup() {
  const { align } = useReadingPrefs();
  return (
    <div className="reading-align" role="radiogroup" aria-label="文字对齐">
      {CHOICES.map(([value, label]) => (
        <button
          key={value}
          type="button"
          role="radio"
          aria-checked={align === value}
          aria-label={label}
          title={label}
          className={`reading-align__choice reading-align__choice--${value}${align === value ? " is-current" : ""}`}
          onClick={() => setReadingAlign(value)}
        />
      ))}
    </div>
  );
}
