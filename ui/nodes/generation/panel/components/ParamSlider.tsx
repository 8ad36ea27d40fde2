// A range parameter: while the pointer holds the slider its value changes only here and is written
// on release, cancel or when the picker closes; a keyboard change is written at once.

import { useEffect, useRef, useState, type ChangeEvent } from "react";
import type { ParamField } from "@/backend";
import { formattedRangeValue, sliderValue } from "../model/paramDisplay";

export interface ParamSliderProps {
  field: ParamField;
  title: string;
  value: string | undefined;
  onCommit: (key: string, value: string) => void;
}

export function ParamSlider({ field, title, value, onCommit }: ParamSliderProps) {
  const [held, setHeld] = useState<number | null>(null);
  const pending = useRef<number | null>(null);
  const holding = useRef(false);
  const commitRef = useRef(onCommit);
  commitRef.current = onCommit;

  const release = () => {
    holding.current = false;
    const next = pending.current;
    pending.current = null;
    setHeld(null);
    if (next !== null) commitRef.current(field.key, String(next));
  };
  const releaseRef = useRef(release);
  releaseRef.current = release;

  useEffect(() => {
    const end = () => {
      if (holding.current) releaseRef.current();
    };
    window.addEventListener("pointerup", end);
    window.addEventListener("pointercancel", end);
    return () => {
      window.removeEventListener("pointerup", end);
      window.removeEventListener("pointercancel", end);
      // The picker closed while the slider was held: its value is still written.
      if (pending.current !== null) commitRef.current(field.key, String(pending.current));
    };
  }, [field.key]);

  const onChange = (event: ChangeEvent<HTMLInputElement>) => {
    const next = Number(event.target.value);
    if (!holding.current) return onCommit(field.key, String(next));
    pending.current = next;
    setHeld(next);
  };

  const shown = held ?? sliderValue(field, value);
  return (
    <div className="gen-slider">
      <div className="gen-slider__head">
        <span className="gen-param__title" title={field.desc || undefined}>
          {title}
        </span>
        <span className="gen-slider__value">{formattedRangeValue(field, shown)}</span>
      </div>
      <input
        type="range"
        aria-label={title}
        min={field.min}
        max={field.max}
        step={1}
        value={shown}
        onPointerDown={() => (holding.current = true)}
        onChange={onChange}
      />
    </div>
  );
}
