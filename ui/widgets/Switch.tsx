// An on/off switch drawn as a pill with a sliding knob; the label is its accessible name.
export function Switch({ label, on, onToggle }: { label: string; on: boolean; onToggle: () => void }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      className={on ? "switch switch--on" : "switch"}
      onClick={onToggle}
    />
  );
}
