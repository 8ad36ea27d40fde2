// Small controls the settings tabs share.

import { useState, type ReactNode } from "react";
import type { TestResult } from "../model/connectionTests";

export function Card({ title, children, className }: { title?: ReactNode; children: ReactNode; className?: string }) {
  return (
    <section className={className ? `settings-card ${className}` : "settings-card"}>
      {title && <h3 className="settings-card__title">{title}</h3>}
      {children}
    </section>
  );
}

/** A choice of a few values shown side by side; choosing the shown one again does nothing. */
export function Segmented<T extends string>(props: {
  label: string;
  value: T;
  choices: readonly { value: T; label: string }[];
  onChange: (value: T) => void;
}) {
  return (
    <div className="settings-segmented" role="radiogroup" aria-label={props.label}>
      {props.choices.map(({ value, label }) => (
        <button
          type="button"
          role="radio"
          key={value}
          aria-checked={props.value === value}
          onClick={() => value !== props.value && props.onChange(value)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

export function Choice(props: {
  label: string;
  value: string;
  choices: readonly { value: string; label: string }[];
  onChange: (value: string) => void;
}) {
  return (
    <select className="settings-input" aria-label={props.label} value={props.value} onChange={(e) => props.onChange(e.target.value)}>
      {props.choices.map((choice) => (
        <option key={choice.value} value={choice.value}>
          {choice.label}
        </option>
      ))}
    </select>
  );
}

interface TextProps {
  label: string;
  value: string;
  placeholder?: string;
  onChange: (value: string) => void;
}

export function TextInput({ label, value, placeholder, onChange }: TextProps) {
  return (
    <input
      className="settings-input"
      aria-label={label}
      value={value}
      placeholder={placeholder}
      spellCheck={false}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}

/** Free text with a numeric keyboard and its unit; nothing is checked. */
export function NumberInput({ unit, ...props }: TextProps & { unit: string }) {
  return (
    <span className="settings-number">
      <input
        className="settings-input"
        aria-label={props.label}
        inputMode="numeric"
        value={props.value}
        placeholder={props.placeholder}
        onChange={(e) => props.onChange(e.target.value)}
      />
      <span className="settings-number__unit">{unit}</span>
    </span>
  );
}

/** A key field: hidden until shown by its toggle, and never offered to form filling. */
export function SecretInput({ label, value, placeholder, onChange }: TextProps) {
  const [shown, setShown] = useState(false);
  return (
    <span className="settings-secret">
      <input
        className="settings-input"
        aria-label={label}
        type={shown ? "text" : "password"}
        value={value}
        placeholder={placeholder}
        autoComplete="off"
        spellCheck={false}
        onChange={(e) => onChange(e.target.value)}
      />
      <button
        type="button"
        className="settings-secret__toggle"
        aria-label={shown ? "隐藏" : "显示"}
        aria-pressed={shown}
        onClick={() => setShown(!shown)}
      >
        {shown ? "隐藏" : "显示"}
      </button>
    </span>
  );
}

export function TestResultText({ result }: { result: TestResult | null }) {
  if (!result) return null;
  return <span className={`settings-test settings-test--${result.kind}`}>{result.text}</span>;
}
