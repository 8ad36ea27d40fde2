// A model's logo: its image, or its letter on the logo's colour (muted without one).

import { letterLogo, type ModelLogo } from "@/backend";

export function ModelLogoBadge({ logo, name, id }: { logo: ModelLogo | null; name: string; id: string }) {
  if (logo?.kind === "img") return <img className="gen-logo gen-logo--img" src={logo.src} alt={logo.alt} draggable={false} />;
  const text = logo?.text ?? letterLogo(name, id).text;
  return (
    <span className="gen-logo gen-logo--letter" style={logo?.color ? { background: logo.color } : undefined} aria-hidden="true">
      {text}
    </span>
  );
}
