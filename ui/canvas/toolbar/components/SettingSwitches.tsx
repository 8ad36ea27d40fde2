// The minimap, edge and snap switches: each flips its canvas setting and stores it.

import { useStore } from "zustand";
import type { IconName } from "@/widgets";
import { canvasViewSettings, setCanvasSetting } from "../../view/wiring/viewSettings";
import { ToolbarButton } from "./ToolbarButton";

type SwitchKey = "showMinimap" | "hideEdges" | "snapEnabled";

const SWITCHES: { key: SwitchKey; icon: IconName; titleWhenOn: string; titleWhenOff: string }[] = [
  { key: "showMinimap", icon: "minimap", titleWhenOn: "隐藏小地图", titleWhenOff: "显示小地图" },
  { key: "hideEdges", icon: "edges", titleWhenOn: "显示节点连线", titleWhenOff: "隐藏节点连线" },
  { key: "snapEnabled", icon: "snap", titleWhenOn: "关闭网格吸附", titleWhenOff: "开启网格吸附" },
];

function SettingSwitch({ settingKey, icon, titleWhenOn, titleWhenOff }: { settingKey: SwitchKey; icon: IconName; titleWhenOn: string; titleWhenOff: string }) {
  const on = useStore(canvasViewSettings, (settings) => settings[settingKey]);
  const title = on ? titleWhenOn : titleWhenOff;
  return <ToolbarButton icon={icon} label={title} pressed={on} onClick={() => setCanvasSetting(settingKey, !on)} />;
}

export function SettingSwitches() {
  return (
    <>
      {SWITCHES.map(({ key, ...rest }) => (
        <SettingSwitch key={key} settingKey={key} {...rest} />
      ))}
    </>
  );
}
